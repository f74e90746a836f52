/*
 * Turns mixer result codes into translated messages and exceptions. CheckMixerResult is the gate:
 * a zero code passes, and another code either gives false or, when RaiseOnError is set, throws an
 * EMixerError whose text MixerErrorText takes from the Messages table.
 */
#include "mixer/Mixers.h"

#include <QCoreApplication>

namespace {
struct TMessage {
  uint32_t Code;
  const char* Text;  // Japanese, the source of its translations
};
const TMessage Messages[] = {
    {MMSYSERR_BADDEVICEID, QT_TRANSLATE_NOOP("EMixerError", "デバイスIDは不正です")},
    {MMSYSERR_INVALHANDLE, QT_TRANSLATE_NOOP("EMixerError", "無効なハンドルです")},
    {MMSYSERR_NODRIVER, QT_TRANSLATE_NOOP("EMixerError", "デバイスドライバがありません")},
    {MMSYSERR_NOMEM,
     QT_TRANSLATE_NOOP("EMixerError", "メモリを割り当てられないかメモリをロックできません")},
    {MMSYSERR_INVALFLAG, QT_TRANSLATE_NOOP("EMixerError", "無効なフラグです")},
    {MMSYSERR_INVALPARAM, QT_TRANSLATE_NOOP("EMixerError", "無効なパラメータです")},
    {MIXERR_INVALLINE, QT_TRANSLATE_NOOP("EMixerError", "無効なラインです")},
    {MIXERR_INVALCONTROL, QT_TRANSLATE_NOOP("EMixerError", "無効なコントロールです")},
};
}  // namespace

// Ctrl is handed on as a bare pointer, so a handler must not use it once a new scan has freed the
// control.
EMixerError::EMixerError(const std::string& Message, uint32_t ErrorCode, TMixerCtrl* Ctrl)
    : std::runtime_error(Message), ErrorCode(ErrorCode), Ctrl(Ctrl) {}

std::string MixerErrorText(uint32_t Code) {
  for (const TMessage& M : Messages)
    if (M.Code == Code) return QCoreApplication::translate("EMixerError", M.Text).toStdString();
  // Reached by codes absent from the table: MMSYSERR_ERROR, for one, gives this text with 1 in
  // place of %1.
  return QCoreApplication::translate("EMixerError", "不明なエラー:%1").arg(Code).toStdString();
}

bool CheckMixerResult(uint32_t Code, bool RaiseOnError, TMixerCtrl* Ctrl) {
  if (Code == MMSYSERR_NOERROR) return true;
  if (!RaiseOnError) return false;
  std::string Message = MixerErrorText(Code);
  if (Ctrl) Message += "(" + Ctrl->Name + ")";
  throw EMixerError(Message, Code, Ctrl);
}
