#pragma once
// Page set-up of the report designer: the paper (A4, Letter, business card, DL envelope or a
// size of one's own) and its orientation, the margins, and the label layout: columns and rows
// with the gaps between them, the label width (shared out by default) and height. Rows and
// label height go together: choosing the rows works out the height that gives them.

#include "foundation/ui/FrmBase.h"
#include "reports/ReportDesignDocument.h"

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace vlm {

class TFrm_ReportDesignerPageSetup : public TFrm_Base {
    Q_OBJECT
public:
    explicit TFrm_ReportDesignerPageSetup(QWidget* parent = nullptr);

    // The page the set-up is for (its bands decide what the rows are), shown as it is.
    void setPage(const ReportPage& page);
    // The set-up as the controls hold it now.
    ReportPageSetup setup() const;
    // Why the set-up cannot be used; empty when it can.
    QString problem() const;

    QComboBox* Cb_Paper = nullptr;
    QDoubleSpinBox* Edt_PaperWidth = nullptr;
    QDoubleSpinBox* Edt_PaperHeight = nullptr;
    QRadioButton* Rb_Portrait = nullptr;
    QRadioButton* Rb_Landscape = nullptr;
    QDoubleSpinBox* Edt_LeftMargin = nullptr;
    QDoubleSpinBox* Edt_TopMargin = nullptr;
    QDoubleSpinBox* Edt_RightMargin = nullptr;
    QDoubleSpinBox* Edt_BottomMargin = nullptr;
    QSpinBox* Edt_Columns = nullptr;
    QSpinBox* Edt_Rows = nullptr;
    QDoubleSpinBox* Edt_LabelWidth = nullptr;
    QDoubleSpinBox* Edt_LabelHeight = nullptr;
    QDoubleSpinBox* Edt_ColumnGap = nullptr;
    QDoubleSpinBox* Edt_RowGap = nullptr;
    QComboBox* Cb_ColumnOrder = nullptr;
    QLabel* Lbl_Summary = nullptr;
    QDialogButtonBox* Btn_Box = nullptr;

private:
    QDoubleSpinBox* lengthBox(const char* name, double min, double max);
    void paperChosen(int index);
    void orientationChosen();
    void sizeTyped();
    void rowsTyped(int rows);
    void refreshSummary();

    ReportPage m_page;
    bool m_updating = false;
};

} // namespace vlm
