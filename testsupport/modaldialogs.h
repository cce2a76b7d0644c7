#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kzw::test {

// Answers the next modal widget to be shown (a dialog or a message box) with `answer`, once it is
// visible. With an object name, only a modal widget of that name is answered: a dialog opened in
// between is left alone. Call before the code that opens it; the answer runs from the event loop.
void whenModal(std::function<void(QWidget*)> answer, const QString& objectName = {});

} // namespace kzw::test
