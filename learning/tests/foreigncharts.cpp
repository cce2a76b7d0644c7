// A charts module as another build of the program would have made it: the same factory, another
// interface (or, built with KZW_UNVERSIONED, none recorded at all, as before interfaces were).
#include <QWidget>

extern "C" Q_DECL_EXPORT QWidget* kzw_make_bar_chart(const void*, QWidget* parent) {
    auto* made = new QWidget(parent);
    made->setObjectName(QStringLiteral("foreign"));
    return made;
}

#ifndef KZW_UNVERSIONED
extern "C" Q_DECL_EXPORT const char* kzw_module_interface() {
    return "0.9-0000000000000000";
}
#endif
