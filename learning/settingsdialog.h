#pragma once

#include "learning/learningsettings.h"

#include <QDialog>

class QSpinBox;

namespace kzw {

// "学习设置" (`frmlearningsettings`): how many new words today's round brings each day (without a
// plan for the book), and how many reviews at most ("每日复习上限").
class LearningSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    explicit LearningSettingsDialog(const LearningSettings& settings, QWidget* parent = nullptr);

    // The settings as the dialog shows them (the rest as they were given).
    LearningSettings settings() const;

private:
    LearningSettings m_settings;
    QSpinBox* m_newPerDay = nullptr;
    QSpinBox* m_reviewLimit = nullptr;
};

} // namespace kzw
