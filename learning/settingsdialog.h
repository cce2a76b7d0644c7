#pragma once

#include "learning/learningsettings.h"

#include <QDialog>

class QSpinBox;

namespace kzw {

// "学习设置" (`frmlearningsettings`): how many new words today's round brings each day.
class LearningSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    explicit LearningSettingsDialog(const LearningSettings& settings, QWidget* parent = nullptr);

    // The settings as the dialog shows them.
    LearningSettings settings() const;

private:
    QSpinBox* m_newPerDay = nullptr;
};

} // namespace kzw
