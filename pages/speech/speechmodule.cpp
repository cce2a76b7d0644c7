// The module kzw_speech: the speech engine with its sound libraries, loaded at the first word
// (TextToSpeechSpeaker).
#include "pages/speech/speechengines.h"

extern "C" Q_DECL_EXPORT kzw::pages::SpeechEngine* kzw_make_speech_engine(bool dispatcherRunning) {
    return kzw::pages::makeSpeechEngine(dispatcherRunning).release();
}
