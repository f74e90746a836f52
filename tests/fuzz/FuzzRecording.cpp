// A recording for --replay-input on arbitrary content: every line that reads
// as an event holds a time within a recording's range and reads back the
// same from its plain form, playing the events never overflows, and the
// whole file goes through the player's own reading and first round of play.
#include <QCoreApplication>
#include <QFile>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/RecordedInput.h"

namespace {

void StartApplication() {
  static int Argc = 1;
  static char Name[] = "murel-fuzz";
  static char* Argv[] = {Name, nullptr};
  static QCoreApplication* App = new QCoreApplication(Argc, Argv);
  (void)App;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  StartApplication();
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  TDeviceInput Input;
  std::vector<TRecordedEvent> Events;
  for (size_t Start = 0; Start <= Text.size();) {
    size_t End = Text.find('\n', Start);
    if (End == std::string_view::npos) End = Text.size();
    const std::optional<TRecordedEvent> Event = ParseRecordedEvent(Text.substr(Start, End - Start));
    Start = End + 1;
    if (!Event) continue;
    FUZZ_CHECK(Event->Microseconds >= 0 &&
               Event->Microseconds < (MaxRecordedSeconds + 1) * 1'000'000);
    char Plain[96];
    std::snprintf(Plain, sizeof Plain, "- [%" PRId64 ", %" PRId64 ", %u, %u, %" PRId32 "]",
                  Event->Microseconds / 1'000'000, Event->Microseconds % 1'000'000,
                  unsigned{Event->Type}, unsigned{Event->Code}, Event->Value);
    const std::optional<TRecordedEvent> Again = ParseRecordedEvent(Plain);
    FUZZ_CHECK(Again && Again->Microseconds == Event->Microseconds && Again->Type == Event->Type &&
               Again->Code == Event->Code && Again->Value == Event->Value);
    (void)ApplyRecordedEvent(Input, *Event);
    Events.push_back(*Event);
  }
  // The player counts each event from the first, in either direction.
  for (const TRecordedEvent& Event : Events)
    FUZZ_CHECK(std::abs(Event.Microseconds - Events.front().Microseconds) <
               (MaxRecordedSeconds + 1) * 1'000'000);
  (void)Input.Travel();
  (void)Input.Keys();

  const QString Path = ScratchDir() + QStringLiteral("recording.yml");
  WriteInput(Path, Data, Size);
  {
    const std::unique_ptr<TRecordedInput> Player = TRecordedInput::Open(Path);
    FUZZ_CHECK(Player);
    QCoreApplication::processEvents();
  }
  return 0;
}
