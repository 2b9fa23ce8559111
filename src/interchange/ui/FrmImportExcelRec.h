#pragma once
// The spreadsheet import: opens a workbook (.xlsx, .ods, .xls or .csv), lists the texts of its
// header row as provided fields, lets the user relate them to the card fields of the stored
// mapping list (drag a provided field onto a row of the list, or double-click it to relate it to
// the current row), and imports every row below the header as a new card. Mapping edits are
// stored when an import is confirmed; closing the window with edits asks whether to keep them.
// Where the file's dates can be read day first or month first, the window asks which.

#include "foundation/ui/FrmBase.h"
#include "interchange/CardImport.h"
#include "interchange/WorkbookSheet.h"

#include <QAbstractTableModel>
#include <QListWidget>
#include <QTableView>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vlm {

// The mapping list for the grid: target caption, target name (hidden), source caption, source
// name (hidden).
class ImportMappingModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ImportMappingModel(ImportMapping* mapping, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void reload();
    void rowChanged(int row);

private:
    ImportMapping* m_mapping;
};

// The list of provided fields: its items can be dragged onto the mapping grid or onto another
// item of the list.
class ProvidedFieldList : public QListWidget {
    Q_OBJECT
public:
    static inline const QString kMime = QStringLiteral("application/x-velmora-provided-field");
    explicit ProvidedFieldList(QWidget* parent = nullptr);

signals:
    // A provided field was dropped on the item at row (-1 below the last item).
    void droppedOnItem(int row);
    // Enter on the list: the same as a double click.
    void assignRequested();

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The mapping grid: takes drops of provided fields on its rows. While a field is dragged over
// it, the row under the pointer is marked (without being selected); a drop goes to that row.
class MappingGrid : public QTableView {
    Q_OBJECT
public:
    explicit MappingGrid(QWidget* parent = nullptr);
    // The row a drop would go to now, -1 when no field is dragged over a row.
    int dropTargetRow() const { return m_dropRow; }

signals:
    void providedFieldDropped(int row);
    void emptyRequested(); // the Delete key

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setDropRow(int row);
    int m_dropRow = -1;
};

class TFrm_ImportExcelRec : public TFrm_Base {
    Q_OBJECT
public:
    explicit TFrm_ImportExcelRec(QWidget* parent = nullptr);

    QLineEdit* Edt_Path = nullptr;
    QPushButton* Btn_Open = nullptr;
    // The encoding a text file was read in; choosing another reads the file again in it.
    // Disabled for workbooks, which name their own.
    QComboBox* Cmb_Encoding = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Close = nullptr;
    MappingGrid* EH_Caption = nullptr;
    ProvidedFieldList* LB_Caption = nullptr;
    QListWidget* LB_Name = nullptr; // hidden; the texts the sources are found by
    QMenu* PopupMenu1 = nullptr;
    QAction* Empty1 = nullptr;
    // How dates that read either way are read; shown only for a file that holds such dates.
    QComboBox* Cb_DateOrder = nullptr;

    // The mapping list with the edits not yet stored, and its grid model.
    ImportMapping Ads_AddEROption;
    ImportMappingModel* Ds_AddEROption = nullptr;

    // The worksheet opened last.
    const std::optional<Worksheet>& worksheet() const { return m_sheet; }

public Q_SLOTS:
    void Btn_OpenClick();
    void Edt_PathChange();
    void LB_CaptionClick();
    void LB_CaptionDblClick();
    // A provided field dropped on a row of the grid: that row becomes current and gets it.
    void EH_CaptionDragDrop(int row);
    // A provided field dropped on the item at row (-1: below the last item).
    void LB_CaptionDragDrop(int row);
    void Empty1Click();
    void Cmb_EncodingChange();
    void Btn_OKClick();
    void Btn_CloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool hasUnsavedChanges() const override;
    QString unsavedChangesQuestion() const override;
    bool saveUnsavedChanges() override;

private:
    void FormShow();
    void buildLayout();
    void resetProvidedFields();
    void buildEncodingChooser(QHBoxLayout* row);
    // Shows the open worksheet's header texts as the provided fields, and its text encoding.
    void showWorksheet();
    // Puts the selected provided field into the mapping grid's current row.
    void assignSelected();
    int currentMappingRow() const;
    // Shows the date order choice when the dates of the mapped date columns read either way.
    void updateDateOrderChoice();
    DateOrder chosenDateOrder() const;

    std::optional<Worksheet> m_sheet;
    QWidget* m_dateOrderRow = nullptr;
    bool m_dateOrderChosen = false; // the user picked one: a later mapping edit keeps it
    QString m_sheetPath;
    bool m_shown = false;
};

} // namespace vlm
