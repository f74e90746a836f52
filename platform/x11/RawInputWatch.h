#pragma once
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

class TX11Connection;

// Raw input events of the whole X display (X Input 2 on the root window):
// pointer motion, keys and buttons, whatever window has the focus or the
// pointer. Pointer warps produce none. Over the backend's connection, which
// must outlive the watch.
class TRawInputWatch : public QObject {
  Q_OBJECT
 public:
  // Null when the server lacks X Input 2.
  static std::unique_ptr<TRawInputWatch> Create(TX11Connection& Connection,
                                                std::function<void()> OnInput);
  ~TRawInputWatch() override;

 private:
  TRawInputWatch(TX11Connection& Connection, uint8_t Opcode, std::function<void()> OnInput);
  void Select(bool On);
  TX11Connection& Connection;
  // X Input's major opcode, which its events carry.
  const uint8_t Opcode;
  std::function<void()> OnInput;
  int Listener = 0;
  bool Came = false;
};
