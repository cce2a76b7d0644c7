/*
 * Builds a form of two number fields from the given settings and hands the edited values back
 * through settings(). The dialog stores nothing outside itself, so accepting it has an effect only
 * if the caller then reads the result.
 */
#include "learning/settingsdialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kzw {

LearningSettingsDialog::LearningSettingsDialog(const LearningSettings& settings, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings) {
    setObjectName(QStringLiteral("frmlearningsettings"));
    setWindowTitle(QStringLiteral("学习设置"));
    m_newPerDay = new QSpinBox(this);
    m_newPerDay->setObjectName(QStringLiteral("spnnewperday"));
    // The range must come before the value: a spin box starts with 0 to 99 and would cut a larger
    // number to 99. A given value outside the new range is likewise moved to its nearest end.
    m_newPerDay->setRange(0, LearningSettings::MaxNewPerDay);
    m_newPerDay->setValue(settings.newPerDay);
    m_newPerDay->setSuffix(QStringLiteral(" 个"));
    auto* form = new QFormLayout;
    auto* label = new QLabel(QStringLiteral("每天的新词数："), this);
    label->setBuddy(m_newPerDay);
    form->addRow(label, m_newPerDay);
    m_reviewLimit = new QSpinBox(this);
    m_reviewLimit->setObjectName(QStringLiteral("spnreviewlimit"));
    m_reviewLimit->setRange(0, LearningSettings::MaxReviewLimit);
    m_reviewLimit->setValue(settings.reviewLimit);
    m_reviewLimit->setSuffix(QStringLiteral(" 个"));
    // Shown in place of the number at the minimum, so 0 reads as no limit while value() still
    // returns 0.
    m_reviewLimit->setSpecialValueText(QStringLiteral("不限"));
    auto* limitLabel = new QLabel(QStringLiteral("每日复习上限："), this);
    limitLabel->setBuddy(m_reviewLimit);
    form->addRow(limitLabel, m_reviewLimit);
    auto* hint = new QLabel(QStringLiteral("“今日复习”先复习到期的单词，再学这么多个从没答过的新词；有学习计划的词书按计划安排新词。"
                                           "到期的单词超过上限时，最容易忘的先复习，其余的留到以后几天。"),
                            this);
    hint->setObjectName(QStringLiteral("lblnewperdayhint"));
    hint->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    // The form was created without a parent; adding it here gives it to the dialog's layout.
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(buttons);
}

// Starts from the copy taken at construction, so settings without a field here survive. It reads
// the fields whether or not the dialog was accepted, so the caller has to check for a cancel.
LearningSettings LearningSettingsDialog::settings() const {
    LearningSettings settings = m_settings;
    settings.newPerDay = m_newPerDay->value();
    settings.reviewLimit = m_reviewLimit->value();
    return settings;
}

} // namespace kzw
