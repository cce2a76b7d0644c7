#pragma once

#include <QObject>
#include <QString>

namespace kzw::speech {

// Speaks English words. The program speaks through the desktop's text-to-speech engine; tests hand
// in their own, so no sound device is needed.
class Speaker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether a word can be spoken now, and when not, why (a text for the learner).
    virtual bool isAvailable() const = 0;
    virtual QString unavailableReason() const = 0;
    // Speaks one word; does nothing when unavailable.
    virtual void say(const QString& word) = 0;
    // A word is likely to be asked for soon (one was shown): an engine that takes seconds to start
    // starts now, off the window's path, so that the word asked for need not wait.
    virtual void prepare() {}

signals:
    void availabilityChanged();
};

} // namespace kzw::speech
