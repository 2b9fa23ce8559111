#pragma once
// The card editor: looks through a set of cards one at a time, adds cards (also one for the
// same company as the card shown), edits, deletes to the trash box or for good, converts the
// letter case of fields, checks e-mail addresses, keeps the scanned picture of the card, opens
// the card's web site or a new mail, and lists the card's contact notes.
//
// The opener creates the window, hands it its task in PubBcWhere, PubIds and DoFlag, shows it
// modally and reloads its own list afterwards. The window releases itself when it closes.

#include "cards/Bitmap.h"
#include "foundation/ui/FrmBase.h"
#include "cards/CardList.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;

namespace vlm {

class CardListModel;
class DateField;
class DataSet;
class DataSetModel;
class FieldBinder;
class GridLink;
class TCardPicture;
class TCategoryPicker;
class TFrm_ImgView;

class TFrm_BCard : public TFrm_Base {
    Q_OBJECT
public:
    explicit TFrm_BCard(QWidget* parent = nullptr);
    ~TFrm_BCard() override;

    // --- Hand-over, set by the opener before showing -----------------------------------------
    // The condition the card query is followed by (" where ..." or empty: every card) with the
    // values of its parameters; typed values only ever travel as such values.
    CardQuery PubBcWhere;
    // The card to make current at opening (with DoFlag 0).
    qint64 PubIds = 0;
    // 0: show, positioned on PubIds; 1: start a new card at once; 2: start a new card of the same
    // company as the card shown (without its memo); -1: only show.
    int DoFlag = -1;

    // --- State --------------------------------------------------------------------------------
    int viewflag = 1;
    int addflag = 0;
    int editflag = 0;
    // A picture was loaded for the card being added; it is stored when the card is saved.
    bool WhenAddRedAddImage = false;
    // The format mode is on: a click into a field converts that field.
    bool FormatingFlag = false;
    bool FormatWholeRecFlag = false;
    // 0 upper case, 1 lower case, 2 first letter upper case, -1 none chosen yet.
    int FormatValue = -1;
    // The contact note to make current after the note editor has closed.
    qint32 PubActiveRecno = 0;

    // Folder of the scratch picture file "tmpjpeg.jpg": the program folder unless set otherwise.
    QString programFolder;
    QString tempJpegPath() const;

    // --- Commands that later work provides ----------------------------------------------------
    // Runs the advanced search modally; returns its condition (without the leading " Where ")
    // and values when the user left it with Search, nothing otherwise. Setting it enables
    // BtnFind.
    using SearchRunner = std::function<std::optional<CardQuery>()>;
    void setSearchRunner(SearchRunner runner);
    // Shows the contact notes of the card custId modally, with the note actionId current (0:
    // none); returns the ids of the note current when it closed (0: none). Setting it enables
    // Btn_Contact and the double click on the note grid.
    using NotesRunner = std::function<qint32(qint64 custId, qint32 actionId)>;
    void setNotesRunner(NotesRunner runner);

    // --- What the window shows ----------------------------------------------------------------
    const QImage& shownPicture() const;
    QString recordCounterText() const;
    QString statusHintText() const;
    // Image viewers opened from this window that are still open.
    QList<TFrm_ImgView*> openViewers() const;

    // --- Data sets ----------------------------------------------------------------------------
    DataSet* Ads_BCard = nullptr;
    DataSet* Ads_CardType = nullptr;
    DataSet* Ads_BcImage = nullptr;
    DataSet* Ads_ActiveList = nullptr;
    DataSet* Ads_Temp = nullptr;

    // --- Controls -----------------------------------------------------------------------------
    QToolBar* ToolBar1 = nullptr;
    QToolButton* btnfirst = nullptr;
    QToolButton* btnpiror = nullptr;
    QToolButton* BtnNext = nullptr;
    QToolButton* BtnLast = nullptr;
    QToolButton* BtnAdd = nullptr;
    QToolButton* BtnEdit = nullptr;
    QToolButton* BtnDelete = nullptr;
    QToolButton* BtnSave = nullptr;
    QToolButton* BtnCancel = nullptr;
    QToolButton* BtnFind = nullptr;
    QToolButton* BtnLocate = nullptr;
    QToolButton* BtnFormat = nullptr;
    QToolButton* BtnHelp = nullptr;
    QToolButton* btnExit = nullptr;
    QAction* BtnHelpAction = nullptr; // a tool bar widget is hidden through its action

    QMenu* Pop_Add = nullptr;
    QAction* AddaNewBusinessCard1 = nullptr;
    QAction* AddasameCompanyBusinessCard1 = nullptr;
    QMenu* Pop_Delete = nullptr;
    QAction* DeletetoTrashBox1 = nullptr;
    QAction* Delete1 = nullptr;
    QMenu* Pop_Format = nullptr;
    QAction* ChangeUpper1 = nullptr;
    QAction* lowercase1 = nullptr;
    QAction* FirstLetterUppercase1 = nullptr;
    QAction* ConvertWholeRecord1 = nullptr;

    QTabWidget* PG = nullptr;

    QSpinBox* Edt_CardID = nullptr;
    TCategoryPicker* Edt_CardType = nullptr;
    QLineEdit* Edt_FName = nullptr;
    QLineEdit* Edt_LName = nullptr;
    QLineEdit* Edt_NName = nullptr;
    QLineEdit* Edt_CSForm = nullptr;
    QLineEdit* Edt_CFName = nullptr;
    QPlainTextEdit* Edt_Cadd = nullptr;
    QLineEdit* Edt_PostCode = nullptr;
    QComboBox* Edt_Title = nullptr;
    DateField* Edt_Birthday = nullptr;
    QLineEdit* Edt_Tel1 = nullptr;
    QLineEdit* Edt_Tel2 = nullptr;
    QLineEdit* Edt_Fax1 = nullptr;
    QLineEdit* Edt_Fax2 = nullptr;
    QLineEdit* Edt_Email1 = nullptr;
    QLineEdit* Edt_Email2 = nullptr;
    QToolButton* Btn_SendEmail1 = nullptr;
    QToolButton* Btn_SendEmail2 = nullptr;
    QLineEdit* Edt_Mobile = nullptr;
    QLineEdit* Edt_WebSite = nullptr;
    QToolButton* Btn_GoWebSite = nullptr;
    QLineEdit* Edt_MSN = nullptr;
    QLineEdit* Edt_ICQ = nullptr;
    QLineEdit* Edt_QQ = nullptr;
    QPlainTextEdit* Edt_memo = nullptr;
    QComboBox* Edt_ImportanceLevel = nullptr;
    QComboBox* Edt_InfoFrom = nullptr;
    QCheckBox* CHK_Targ = nullptr;

    QGroupBox* Grp_Image = nullptr;
    TCardPicture* Image1 = nullptr;
    QLabel* Lbl_State = nullptr;
    QToolButton* Btn_LoadImage = nullptr;
    QToolButton* Btn_ClearImage = nullptr;
    QToolButton* Sbtn_SaveImage = nullptr;
    QToolButton* Btn_ViewImage = nullptr;
    QLabel* Lbl_DeleteState = nullptr;

    QTableView* Grid_BCList = nullptr;
    QToolButton* Btn_Contact = nullptr;
    QTableView* GD_ActiveList = nullptr;

    QStatusBar* StatusBar1 = nullptr;

public Q_SLOTS:
    // What showing the window does; it runs on every show the opener makes.
    void FormShow();

    void btnfirstClick();
    void btnpirorClick();
    void BtnNextClick();
    void BtnLastClick();
    void BtnAddClick();
    void AddaNewBusinessCard1Click();
    void AddasameCompanyBusinessCard1Click();
    void BtnEditClick();
    void BtnSaveClick();
    void BtnCancelClick();
    void BtnDeleteClick();
    void DeletetoTrashBox1Click();
    void Delete1Click();
    void BtnFindClick();
    void BtnLocateClick();
    void BtnFormatClick();
    void ChangeUpper1Click();
    void lowercase1Click();
    void FirstLetterUppercase1Click();
    void ConvertWholeRecord1Click();
    void BtnHelpClick();
    void btnExitClick();

    void Edt_Email1Exit();
    void Edt_Email2Exit();
    // A click into one of the convertible fields while the format mode is on.
    void Edt_CardIDClick(QWidget* field);

    void SpeedButton1Click(); // load a picture
    void SpeedButton2Click(); // clear the picture
    void Sbtn_SaveImageClick();
    void SpeedButton4Click(); // open the picture in the viewer
    void Btn_GoWebSiteClick();
    void Btn_SendEmail1Click();
    void Btn_SendEmail2Click();
    void Btn_ContactClick();

protected Q_SLOTS:
    void FormClose(QCloseEvent* event) override;
    bool FormKeyPress(QKeyEvent* event) override;

protected:
    // Adding and editing hold typing that closing must not drop without asking.
    bool hasUnsavedChanges() const override;
    QString unsavedChangesQuestion() const override;
    bool saveUnsavedChanges() override;
    void discardUnsavedChanges() override;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Mode { Viewing, Adding, Editing };
    enum Move { MoveFirst = 0, MovePrior = 1, MoveNext = 2, MoveLast = 3 };

    // Building the window
    void createDataSets();
    void createToolBar();
    QToolButton* addToolButton(const char* name, const char* icon, const QString& caption, const QString& hint);
    QWidget* createCardPage();
    QWidget* createFieldsPanel();
    QWidget* createImageBox();
    QWidget* createListPage();
    void createStatusBar();
    void bindFields();
    void connectHandlers();
    void setTabOrderOfFields();

    // Data set events
    void Ads_BCardAfterScroll();
    void Ads_BCardAfterInsert();
    void Ads_BCardBeforePost();
    void Ds_BCardDataChange();

    // Modes
    void setMode(Mode mode);
    Mode mode() const;
    void SetFieldsReadOnly(bool readOnly);
    void SetToolButtons(Mode mode);
    void MoveRecord(int how);
    void setMoveButtons(bool atBeginning, bool atEnd);

    // Cards
    bool hasCards() const;
    bool hasCurrentRow() const;
    // Runs change on the current card in edit state and posts it; a failed post leaves the card
    // as it was stored.
    void postChange(const std::function<void()>& change);
    qint64 currentCardIds() const;
    void openCards(const CardQuery& where);
    void startAdding(const QVariantMap& copied);
    void addSameCompany(bool withMemo);
    void saveWithPendingImage();
    void restorePendingCard(const QVariantList& values);
    void deleteForGood();
    void moveToTrashBox();
    void loadCardExtras();
    void clearCardExtras();
    void reloadNotes(qint32 noteToShow);

    // Format mode
    void chooseConversion(int mode);
    void enterFormatMode();
    void LeaveFormatMode();
    void setHandCursor(bool on);
    QWidget* convertibleFieldOf(QObject* watched) const;
    QString columnOf(QWidget* field) const;

    // E-mail check
    void checkEmail(QLineEdit* field, const QString& column);
    void returnFocusTo(QWidget* field);
    // The addresses as they stand now count as checked (the start of adding or editing).
    void settleEmailFields();

    // Picture
    void showPicture(Bitmap24 picture);
    void showPictureFromJpeg(const QByteArray& jpeg);
    bool readPictureFile(const QString& path);
    QByteArray writeTempJpeg();
    QByteArray readTempJpeg() const;
    void storeImageOfCurrentCard(const QByteArray& jpeg);

    void openMail(QLineEdit* field);
    void updateCounter();
    void updateContactButton();

    FieldBinder* m_binder = nullptr;
    CardListModel* m_cardModel = nullptr;
    DataSetModel* m_notesModel = nullptr;
    GridLink* m_cardGridLink = nullptr;
    GridLink* m_notesGridLink = nullptr;
    QList<QWidget*> m_convertibleFields;
    QList<QWidget*> m_readOnlyTinted;
    QHash<QWidget*, QString> m_columnOfField;
    QLabel* m_hintPanel = nullptr;
    QLabel* m_counterPanel = nullptr;
    SearchRunner m_searchRunner;
    NotesRunner m_notesRunner;
    bool m_handCursor = false;
    bool m_checkingEmail = false;
    QPointer<QWidget> m_focusReturningTo;
    QHash<QLineEdit*, QString> m_settledEmail; // the last address checked or found, per field
    QList<QPointer<TFrm_ImgView>> m_viewers;
    Bitmap24 m_picture;
};

} // namespace vlm
