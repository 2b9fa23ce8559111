#include "foundation/ui/TextFields.h"

#include <QCheckBox>
#include <QList>
#include <QValidator>

namespace vlm {

namespace {

// Every text the field takes, typed or pasted, passes here and comes out in capitals.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*pos*/) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

UpperCaseEdit::UpperCaseEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new UpperCaseValidator(this));
}

void setPasswordMasked(QLineEdit* edit, bool masked)
{
    // The style's own mask character differs between styles; these fields show '#'.
    if (edit->styleSheet().isEmpty())
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));
    edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

QLineEdit* makePasswordField(const char* objectName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(objectName));
    setPasswordMasked(edit, true);
    edit->setMinimumWidth(220);
    return edit;
}

QCheckBox* makeShowPasswordBox(const char* objectName, const QString& text, std::initializer_list<QLineEdit*> fields,
                               QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromUtf8(objectName));
    QObject::connect(box, &QCheckBox::toggled, box, [list = QList<QLineEdit*>(fields)](bool shown) {
        for (QLineEdit* edit : list)
            setPasswordMasked(edit, !shown);
    });
    return box;
}

} // namespace vlm
