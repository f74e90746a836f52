#include "mixer/Mixers.h"

EMixerError::EMixerError(const std::string& Message, uint32_t ErrorCode, TMixerCtrl* Ctrl)
    : std::runtime_error(Message), ErrorCode(ErrorCode), Ctrl(Ctrl) {}

std::string MixerErrorText(uint32_t Code) {
  switch (Code) {
    case MMSYSERR_BADDEVICEID: return "デバイスIDは不正です";
    case MMSYSERR_INVALHANDLE: return "無効なハンドルです";
    case MMSYSERR_NODRIVER: return "デバイスドライバがありません";
    case MMSYSERR_NOMEM: return "メモリを割り当てられないかメモリをロックできません";
    case MMSYSERR_INVALFLAG: return "無効なフラグです";
    case MMSYSERR_INVALPARAM: return "無効なパラメータです";
    case MIXERR_INVALLINE: return "無効なラインです";
    case MIXERR_INVALCONTROL: return "無効なコントロールです";
    default: return "不明なエラー:" + std::to_string(Code);
  }
}

bool CheckMixerResult(uint32_t Code, bool RaiseOnError, TMixerCtrl* Ctrl) {
  if (Code == MMSYSERR_NOERROR) return true;
  if (!RaiseOnError) return false;
  std::string Message = MixerErrorText(Code);
  if (Ctrl) Message += "(" + Ctrl->Name + ")";
  throw EMixerError(Message, Code, Ctrl);
}
