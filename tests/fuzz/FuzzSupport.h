#pragma once
// What every fuzz target shares: a scratch folder for the file the input
// becomes, and checks that end the run as a crash so that libFuzzer keeps
// the input.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Stops the run when Condition is false: the input is kept as a crash.
#define FUZZ_CHECK(Condition)                                                            \
  do {                                                                                   \
    if (!(Condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #Condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

// Set TMPDIR to keep it elsewhere; removed at a normal exit.
inline QString ScratchDir() {
  static QTemporaryDir Dir;
  FUZZ_CHECK(Dir.isValid());
  return Dir.path() + QLatin1Char('/');
}

inline void WriteInput(const QString& Path, const uint8_t* Data, size_t Size) {
  QFile File(Path);
  FUZZ_CHECK(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
  FUZZ_CHECK(File.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size)) ==
             static_cast<qint64>(Size));
}
