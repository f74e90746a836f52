// Murel with the tick polling every 10 ms for its whole life: raw input is
// never watched, so the tick never sleeps. Only for idle comparisons.
#include "app/Program.h"
#include "platform/QtPlatform.h"

#include <memory>

namespace {
class TPollOnlyPlatform final : public TQtPlatform {
 public:
  std::unique_ptr<QObject> WatchRawInput(std::function<void()>) override { return nullptr; }
};
}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<TPollOnlyPlatform> Poll;
  const int Result = RunProgram(argc, argv, [&Poll] {
    Poll = std::make_unique<TPollOnlyPlatform>();
    SetPlatform(Poll.get());
  });
  SetPlatform(nullptr);
  return Result;
}
