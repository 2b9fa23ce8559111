#pragma once
// Chooses a data field for the report designer: the data set ("frxDBDataset1", the current
// card, or "frxDBDataset_Print", every listed card) and one of its fields from the card
// columns, found quickly by typing part of its name. A name typed that the list lacks is
// taken as it stands.

#include "foundation/ui/FrmBase.h"

#include <QHash>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;

namespace vlm {

class TFrm_ReportDesignerField : public TFrm_Base {
    Q_OBJECT
public:
    explicit TFrm_ReportDesignerField(QWidget* parent = nullptr);

    // The fields of each data set (keys in lower case) and the data set chosen at first.
    void setFields(const QHash<QString, QStringList>& fields, const QString& dataSet);

    QString dataSet() const;
    // The chosen field; empty when none is chosen or typed.
    QString field() const;

    QComboBox* Cb_DataSet = nullptr;
    QLineEdit* Edt_Filter = nullptr;
    QListWidget* Lst_Fields = nullptr;
    QDialogButtonBox* Btn_Box = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillList();
    void updateOk();

    QHash<QString, QStringList> m_fields;
};

} // namespace vlm
