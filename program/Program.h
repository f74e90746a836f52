#pragma once
#include <functional>

// The program: one copy per user, three forms created in order and
// destroyed in reverse once the panel has closed and written the
// configuration.
// BeforeForms runs once the application object exists (benchmarks use it to
// install other platform services).
int RunProgram(int& argc, char** argv, const std::function<void()>& BeforeForms = {});
