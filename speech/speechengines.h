#pragma once

#include "speech/speechengine.h"

#include <QList>
#include <QLocale>
#include <QStringList>
#include <QTextToSpeech>

#include <memory>

namespace kzw::speech {

// The engine to use: "speechd" when the desktop runs speech-dispatcher and Qt's plug-in for it is
// installed, otherwise "flite", the program's own FliteVoice (linked in, so always there).
QString chooseSpeechEngine(const QStringList& installed, bool dispatcherRunning);

// The English locale to speak in: US English, then British, then any English; QLocale::c() when
// there is none.
QLocale englishLocale(const QList<QLocale>& available);

// Whether an engine in this state can speak. Only the state counts: an engine may report a reason
// from its start-up and still be ready.
bool speechStateUsable(QTextToSpeech::State state);

// The engine for this desktop: Qt TextToSpeech on speech-dispatcher when it runs, the flite library
// (FliteVoice) otherwise. It may be unable to speak; problem() says why.
std::unique_ptr<SpeechEngine> makeSpeechEngine(bool dispatcherRunning);

} // namespace kzw::speech
