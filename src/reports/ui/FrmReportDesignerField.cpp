/*
 * Lists the field names of one data set at a time, narrows them as text is typed, and hands back
 * the data set and field picked. setFields stores the names under lower-case keys, selects the
 * data set and runs fillList, which runs again when the user changes the data set or the find
 * text. fillList rebuilds the list from m_fields, selects its first row and has updateOk decide
 * whether OK can be pressed. dataSet() and field() read the controls directly, so the dialog must
 * still exist when they are called.
 */
#include "reports/ui/FrmReportDesignerField.h"

#include "reports/ReportTemplate.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vlm {

TFrm_ReportDesignerField::TFrm_ReportDesignerField(QWidget* parent)
    : TFrm_Base(parent)
{
    setObjectName(QStringLiteral("Frm_ReportDesignerField"));
    setWindowTitle(QStringLiteral("Data Field"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Cb_DataSet = new QComboBox(this);
    Cb_DataSet->setObjectName(QStringLiteral("Cb_DataSet"));
    // The shown text has an explanation added, so the bare data set name is kept as item data;
    // dataSet() and setFields work with that.
    Cb_DataSet->addItem(QStringLiteral("%1 (the current card)").arg(currentCardDataSetName()), currentCardDataSetName());
    Cb_DataSet->addItem(QStringLiteral("%1 (every listed card)").arg(listedCardsDataSetName()), listedCardsDataSetName());
    form->addRow(QStringLiteral("&Data set:"), Cb_DataSet);
    Edt_Filter = new QLineEdit(this);
    Edt_Filter->setObjectName(QStringLiteral("Edt_Filter"));
    Edt_Filter->setPlaceholderText(QStringLiteral("Type part of a field's name"));
    Edt_Filter->setClearButtonEnabled(true);
    form->addRow(QStringLiteral("&Find:"), Edt_Filter);
    layout->addLayout(form);
    auto* listLabel = new QLabel(QStringLiteral("F&ields:"), this);
    layout->addWidget(listLabel);
    Lst_Fields = new QListWidget(this);
    Lst_Fields->setObjectName(QStringLiteral("Lst_Fields"));
    listLabel->setBuddy(Lst_Fields);
    layout->addWidget(Lst_Fields, 1);
    Btn_Box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Btn_Box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("Btn_OK"));
    layout->addWidget(Btn_Box);
    resize(340, 420);

    connect(Btn_Box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Btn_Box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // activated fires for a user's choice but not for setCurrentIndex, which is why setFields
    // calls fillList itself.
    connect(Cb_DataSet, &QComboBox::activated, this, &TFrm_ReportDesignerField::fillList);
    connect(Edt_Filter, &QLineEdit::textChanged, this, &TFrm_ReportDesignerField::fillList);
    connect(Lst_Fields, &QListWidget::currentRowChanged, this, &TFrm_ReportDesignerField::updateOk);
    connect(Lst_Fields, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // Up and Down in the find box walk the list, so the hands stay on the keys.
    Edt_Filter->installEventFilter(this);
    Edt_Filter->setFocus();
}

void TFrm_ReportDesignerField::setFields(const QHash<QString, QStringList>& fields, const QString& dataSet)
{
    m_fields.clear();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        m_fields.insert(it.key().toLower(), it.value());
    // MatchFixedString ignores case here, as the lower-case keys do; an unknown name falls back to
    // the first entry.
    const int index = Cb_DataSet->findData(dataSet, Qt::UserRole, Qt::MatchFixedString);
    Cb_DataSet->setCurrentIndex(index >= 0 ? index : 0);
    fillList();
}

QString TFrm_ReportDesignerField::dataSet() const { return Cb_DataSet->currentData().toString(); }

// A selected row wins over the typed text: "cit" typed while the list holds "City" gives "City".
// Text that matches no name leaves the list empty and is returned trimmed.
QString TFrm_ReportDesignerField::field() const
{
    if (QListWidgetItem* item = Lst_Fields->currentItem(); item && !item->isHidden())
        return item->text();
    return Edt_Filter->text().trimmed();
}

void TFrm_ReportDesignerField::fillList()
{
    const QString filter = Edt_Filter->text().trimmed();
    Lst_Fields->clear();
    // An empty filter is contained in any name, so the whole set is listed; a data set without an
    // entry in m_fields lists nothing.
    for (const QString& name : m_fields.value(dataSet().toLower()))
        if (name.contains(filter, Qt::CaseInsensitive))
            Lst_Fields->addItem(name);
    if (Lst_Fields->count() > 0)
        Lst_Fields->setCurrentRow(0);
    // Needed when an empty list stays empty: no row changes then, but the typed text that field()
    // falls back to may have.
    updateOk();
}

void TFrm_ReportDesignerField::updateOk() { Btn_Box->button(QDialogButtonBox::Ok)->setEnabled(!field().isEmpty()); }

bool TFrm_ReportDesignerField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edt_Filter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // The list acts on the key without taking the focus, and returning true keeps the find
            // box from handling it as well.
            QCoreApplication::sendEvent(Lst_Fields, event);
            return true;
        }
    }
    return TFrm_Base::eventFilter(watched, event);
}

} // namespace vlm
