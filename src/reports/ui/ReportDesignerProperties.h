#pragma once
// The report designer's property panel. With objects selected it shows the first one's
// position and size in mm, its text or field, font, alignment, wrapping and shrinking, frame,
// pen and colours; a change applies to every selected object it fits, as one step that can be
// undone. With a band selected it shows the band (name, height, data set); with nothing
// selected, the report and the page in view.

#include "reports/ReportDesignDocument.h"

#include <QHash>
#include <QSet>
#include <QScrollArea>

#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace vlm {

class ReportDesignerProperties : public QScrollArea {
    Q_OBJECT
public:
    explicit ReportDesignerProperties(ReportDesignDocument* doc, QWidget* parent = nullptr);
    ~ReportDesignerProperties() override;

    // The fields each data set offers (by data set name), for the field lists.
    void setFieldNames(const QHash<QString, QStringList>& fields);
    QStringList fieldNamesOf(const QString& dataSet) const;

    // How a colour is chosen; the system's colour dialog unless replaced (tests answer
    // directly). An invalid colour means the user gave up.
    using ColorChooser = std::function<QColor(const QColor& initial, QWidget* parent)>;
    static void setColorChooser(ColorChooser chooser);
    // Chooses a picture file for a picture object; empty when the user gave up.
    std::function<QString()> choosePictureFile;
    // Chooses a field to insert into a text, as "[FullName]"; empty when the user gave up.
    std::function<QString(const QString& bandDataSet)> chooseFieldExpression;

    // Puts the focus into the content editor of the selection (its text or its field), the
    // band's height, or the report's name.
    void focusContent();

    // Shows the document as it is now.
    void refresh();

    // Objects
    QGroupBox* Grp_Object = nullptr;
    QLabel* Lbl_Kind = nullptr;
    QLineEdit* Edt_Name = nullptr;
    QGroupBox* Grp_Position = nullptr;
    QDoubleSpinBox* Edt_Left = nullptr;
    QDoubleSpinBox* Edt_Top = nullptr;
    QDoubleSpinBox* Edt_Width = nullptr;
    QDoubleSpinBox* Edt_Height = nullptr;
    QGroupBox* Grp_Text = nullptr;
    QPlainTextEdit* Edt_Text = nullptr;
    QPushButton* Btn_InsertField = nullptr;
    QLabel* Lbl_TextProblem = nullptr;
    QGroupBox* Grp_Field = nullptr;
    QComboBox* Cb_DataSet = nullptr;
    QComboBox* Cb_Field = nullptr;
    QGroupBox* Grp_Picture = nullptr;
    QComboBox* Cb_PictureSource = nullptr;
    QLineEdit* Edt_PictureFile = nullptr;
    QPushButton* Btn_PictureFile = nullptr;
    QComboBox* Cb_Fit = nullptr;
    QGroupBox* Grp_Font = nullptr;
    QComboBox* Cb_FontFamily = nullptr;
    QDoubleSpinBox* Edt_FontSize = nullptr;
    QCheckBox* Chk_Bold = nullptr;
    QCheckBox* Chk_Italic = nullptr;
    QCheckBox* Chk_Underline = nullptr;
    QToolButton* Btn_TextColor = nullptr;
    QGroupBox* Grp_Layout = nullptr;
    QComboBox* Cb_HAlign = nullptr;
    QComboBox* Cb_VAlign = nullptr;
    QCheckBox* Chk_WordWrap = nullptr;
    QCheckBox* Chk_Shrink = nullptr;
    QCheckBox* Chk_RemoveBlankLines = nullptr;
    QDoubleSpinBox* Edt_Padding = nullptr;
    QGroupBox* Grp_Frame = nullptr;
    QCheckBox* Chk_FrameLeft = nullptr;
    QCheckBox* Chk_FrameTop = nullptr;
    QCheckBox* Chk_FrameRight = nullptr;
    QCheckBox* Chk_FrameBottom = nullptr;
    QToolButton* Btn_FillColor = nullptr;
    QComboBox* Cb_Gradient = nullptr;
    QToolButton* Btn_Fill2Color = nullptr;
    QDoubleSpinBox* Edt_Radius = nullptr;
    QGroupBox* Grp_Pen = nullptr;
    QToolButton* Btn_LineColor = nullptr;
    QDoubleSpinBox* Edt_LineWidth = nullptr;
    QComboBox* Cb_LineStyle = nullptr;

    // Bands
    QGroupBox* Grp_Band = nullptr;
    QLabel* Lbl_BandKind = nullptr;
    QLineEdit* Edt_BandName = nullptr;
    QDoubleSpinBox* Edt_BandHeight = nullptr;
    QComboBox* Cb_BandDataSet = nullptr;

    // The report and the page in view
    QGroupBox* Grp_Report = nullptr;
    QLineEdit* Edt_ReportName = nullptr;
    QPlainTextEdit* Edt_Description = nullptr;
    QLineEdit* Edt_PageName = nullptr;
    QLabel* Lbl_PageSize = nullptr;
    QPushButton* Btn_PageSetup = nullptr;

Q_SIGNALS:
    void pageSetupRequested();

private:
    QGroupBox* group(const char* name, const QString& title, QFormLayout** form);
    QDoubleSpinBox* lengthBox(const char* name, double min, double max);
    QToolButton* colorButton(const char* name, bool allowNone);
    QComboBox* comboBox(const char* name, const QStringList& items);
    QLabel* noteLabel(const char* name); // a label that wraps its words
    // A widget of the panel with its object name; args go before the parent.
    template <typename Widget, typename... Args> Widget* named(const char* name, Args&&... args)
    {
        auto* w = new Widget(std::forward<Args>(args)..., widget());
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    void build();
    void connectEditors();
    void showColor(QToolButton* button, const QColor& color);
    void pickColor(QToolButton* button, const QString& what, bool (*fits)(const ReportObject&),
                   QColor& (*color)(ReportObject&));

    // Applies a change to every selected object it fits.
    void edit(const QString& what, const std::function<bool(const ReportObject&)>& fits,
              const std::function<void(ReportObject&)>& change, int mergeKey = 0);
    void editPosition(int which, double value);
    void editField();
    void editPictureSource(int index);
    void editPictureFile(const QString& file);
    void editFrame();
    void refreshObjects(const QList<ReportItemRef>& selected);
    void refreshBand(int band);
    void refreshReport();
    void fillFieldList(const QString& dataSet);
    QString bandDataSetOf(const ReportItemRef& ref) const;

    ReportDesignDocument* m_doc;
    QHash<QString, QStringList> m_fields;
    bool m_updating = false;
    QList<QWidget*> m_lineLabels; // the position labels, renamed for lines
    QSet<QGroupBox*> m_shown;     // the groups the selection needs
};

} // namespace vlm
