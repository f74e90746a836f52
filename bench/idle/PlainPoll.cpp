// Murel with the tick polling every 10 ms for its whole life: raw input is
// never watched, so the tick never sleeps. Only for idle comparisons.
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Platform.h"
#include "program/Program.h"

#include <memory>
#include <utility>

namespace {
class TPollOnlyPlatform final : public TX11Platform {
 public:
  static std::unique_ptr<TPollOnlyPlatform> Create() {
    std::unique_ptr<TX11Connection> Own = Connect();
    return Own ? std::unique_ptr<TPollOnlyPlatform>(new TPollOnlyPlatform(std::move(Own)))
               : nullptr;
  }
  std::unique_ptr<QObject> WatchRawInput(std::function<void()>) override { return nullptr; }

 private:
  using TX11Platform::TX11Platform;
};
}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<TPollOnlyPlatform> Poll;
  const int Result = RunProgram(argc, argv, [&Poll] {
    Poll = TPollOnlyPlatform::Create();
    if (Poll) SetPlatform(Poll.get());
  });
  SetPlatform(nullptr);
  return Result;
}
