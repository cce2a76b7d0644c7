// The module kzw_speech: the speech engine with its sound libraries, loaded at the first word
// (TextToSpeechSpeaker).
#include "speech/speechengines.h"

extern "C" Q_DECL_EXPORT kzw::speech::SpeechEngine* kzw_make_speech_engine(bool dispatcherRunning) {
    return kzw::speech::makeSpeechEngine(dispatcherRunning).release();
}
