// The card editor's commands: opening, moving, adding, editing, saving, deleting, the format
// mode, the e-mail check, the card picture, the web site and mail buttons and the contact notes.

#include "cards/CardEditing.h"
#include "cards/CardList.h"
#include "cards/JpegCodec.h"
#include "cards/ui/BCardParts.h"
#include "cards/ui/FrmBCard.h"
#include "cards/ui/FrmImgView.h"
#include "foundation/DataSet.h"
#include "foundation/DesktopLinks.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/DateField.h"
#include "foundation/ui/FieldBinder.h"
#include "foundation/ui/PubUnitUi.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTabWidget>
#include <QToolButton>

#include <stdexcept>

namespace vlm {

namespace {

constexpr int kJpegQuality = 90;

const QString kInformation = QStringLiteral("Information");

bool confirmed(const QString& question, const QString& caption = kInformation)
{
    return ShowMsg(question, caption, QStringLiteral("okcancel")) != MsgCancel;
}

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

QByteArray readWholeFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return {};
    }
    return file.readAll();
}

void writeWholeFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Hooks for the commands later work provides

void TFrm_BCard::setSearchRunner(SearchRunner runner)
{
    m_searchRunner = std::move(runner);
    SetToolButtons(mode());
}

void TFrm_BCard::setNotesRunner(NotesRunner runner)
{
    m_notesRunner = std::move(runner);
    updateContactButton();
}

void TFrm_BCard::updateContactButton()
{
    Btn_Contact->setEnabled(m_notesRunner && Ads_ActiveList->isOpen());
}

// ---------------------------------------------------------------------------------------------
// Opening

void TFrm_BCard::FormShow()
{
    // Birthdays of people alive or recently so, up to today.
    Edt_Birthday->setDateRange(QDate(1800, 1, 1), Services::clock().now().date());
    PG->setCurrentIndex(0);
    setMode(Mode::Viewing);
    Ads_CardType->close();
    Ads_CardType->open();
    Edt_CardType->load(*Ads_CardType);
    openCards(PubBcWhere);
    FillComboFromQuery(Edt_Title, Ads_Temp, QStringLiteral("select Title_Name from TitleType order by Code_order"));
    FillComboFromQuery(Edt_ImportanceLevel, Ads_Temp,
                       QStringLiteral("select ImpLevel_Name from ImpLevel order by Code_order"));
    FillComboFromQuery(Edt_InfoFrom, Ads_Temp,
                       QStringLiteral("select InfoFrom_Name from InfoFromType order by Code_order"));
    m_binder->refresh(); // filling a list may not change what a bound list shows
    SetToolButtons(Mode::Viewing);
    SetFieldsReadOnly(true);
    if (DoFlag == 0 && PubIds > 0)
        Ads_BCard->locate(QStringLiteral("Ids"), PubIds); // no message when the card is not there
    if (DoFlag == 1)
        BtnAddClick();
    if (DoFlag == 2)
        addSameCompany(false);
    WhenAddRedAddImage = false;
}

void TFrm_BCard::openCards(const CardQuery& where)
{
    Ads_BCard->close();
    CardList::applyQuery(*Ads_BCard, where, CardEditing::cardQuery());
    Ads_BCard->open();
}

bool TFrm_BCard::hasCards() const { return Ads_BCard->isOpen() && Ads_BCard->recordCount() > 0; }

bool TFrm_BCard::hasCurrentRow() const
{
    return Ads_BCard->isOpen() && (Ads_BCard->recordCount() > 0 || Ads_BCard->state() == DataSet::Insert);
}

qint64 TFrm_BCard::currentCardIds() const
{
    return hasCards() ? Ads_BCard->value(QStringLiteral("Ids")).toLongLong() : 0;
}

// ---------------------------------------------------------------------------------------------
// Modes

TFrm_BCard::Mode TFrm_BCard::mode() const
{
    if (addflag == 1)
        return Mode::Adding;
    if (editflag == 1)
        return Mode::Editing;
    return Mode::Viewing;
}

void TFrm_BCard::setMode(Mode m)
{
    viewflag = m == Mode::Viewing ? 1 : 0;
    addflag = m == Mode::Adding ? 1 : 0;
    editflag = m == Mode::Editing ? 1 : 0;
}

void TFrm_BCard::SetFieldsReadOnly(bool readOnly)
{
    m_binder->setReadOnly(readOnly);
    Edt_CardType->setEnabled(!readOnly);
    // Read-only fields take the window's colour, so that the mode can be seen at a glance. The
    // lists, which can only be disabled, keep their text readable so that every read-only
    // field looks the same.
    for (QWidget* field : m_readOnlyTinted) {
        QPalette p = QApplication::palette(field);
        if (readOnly) {
            for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                p.setColor(g, QPalette::Base, p.color(QPalette::Active, QPalette::Window));
                p.setColor(g, QPalette::Button, p.color(QPalette::Active, QPalette::Window));
                p.setColor(g, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
                p.setColor(g, QPalette::ButtonText, p.color(QPalette::Active, QPalette::Text));
                p.setColor(g, QPalette::WindowText, p.color(QPalette::Active, QPalette::WindowText));
            }
        }
        field->setPalette(p);
        for (QWidget* inner : field->findChildren<QLineEdit*>())
            inner->setPalette(p);
    }
}

void TFrm_BCard::SetToolButtons(Mode m)
{
    const bool viewing = m == Mode::Viewing;
    for (QToolButton* b : {btnfirst, btnpiror, BtnNext, BtnLast, BtnAdd, BtnEdit, BtnDelete, BtnLocate, BtnHelp, btnExit})
        b->setEnabled(viewing);
    BtnFind->setEnabled(viewing && bool(m_searchRunner));
    BtnSave->setEnabled(!viewing);
    BtnCancel->setEnabled(!viewing);
    if (shared().ReadOnly) {
        // The database may only be read: the cards are looked at, never changed.
        for (QToolButton* b : {BtnAdd, BtnEdit, BtnDelete, BtnFormat, Btn_LoadImage, Btn_ClearImage})
            b->setEnabled(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Moving

void TFrm_BCard::btnfirstClick() { MoveRecord(MoveFirst); }
void TFrm_BCard::btnpirorClick() { MoveRecord(MovePrior); }
void TFrm_BCard::BtnNextClick() { MoveRecord(MoveNext); }
void TFrm_BCard::BtnLastClick() { MoveRecord(MoveLast); }

void TFrm_BCard::MoveRecord(int how)
{
    if (!hasCards())
        return;
    const int before = Ads_BCard->row();
    const int lastRow = Ads_BCard->recordCount() - 1;
    switch (how) {
    case MoveFirst:
        Ads_BCard->first();
        break;
    case MovePrior:
        Ads_BCard->prior();
        break;
    case MoveNext:
        Ads_BCard->next();
        break;
    case MoveLast:
        Ads_BCard->last();
        break;
    default:
        return;
    }
    // The set stands at its beginning after First or after Prior on the first card, and at its
    // end after Last or after Next on the last card.
    const bool atBeginning = how == MoveFirst || (how == MovePrior && before == 0);
    const bool atEnd = how == MoveLast || (how == MoveNext && before == lastRow);
    setMoveButtons(atBeginning, atEnd);
}

void TFrm_BCard::setMoveButtons(bool atBeginning, bool atEnd)
{
    btnfirst->setEnabled(!atBeginning);
    btnpiror->setEnabled(!atBeginning);
    BtnNext->setEnabled(!atEnd);
    BtnLast->setEnabled(!atEnd);
}

// ---------------------------------------------------------------------------------------------
// Adding, editing, saving, cancelling

void TFrm_BCard::BtnAddClick()
{
    LeaveFormatMode();
    if (Ads_BCard->isOpen())
        startAdding({});
}

void TFrm_BCard::AddaNewBusinessCard1Click() { BtnAddClick(); }

void TFrm_BCard::AddasameCompanyBusinessCard1Click() { addSameCompany(true); }

void TFrm_BCard::addSameCompany(bool withMemo)
{
    LeaveFormatMode();
    if (!Ads_BCard->isOpen())
        return;
    startAdding(CardEditing::readColumns(*Ads_BCard, CardEditing::sameCompanyColumns(withMemo)));
}

void TFrm_BCard::startAdding(const QVariantMap& copied)
{
    setMode(Mode::Adding);
    Ads_BCard->last();
    Ads_BCard->append();
    CardEditing::writeColumns(*Ads_BCard, copied);
    // A card not yet stored has no contact notes to open.
    Ads_ActiveList->close();
    updateContactButton();
    PG->setCurrentIndex(0);
    SetFieldsReadOnly(false);
    SetToolButtons(Mode::Adding);
    settleEmailFields();
    Edt_CardType->setFocus();
}

void TFrm_BCard::BtnEditClick()
{
    LeaveFormatMode();
    if (!hasCards())
        return;
    // Only this card is read again, so that the edit starts from what is stored and lands on
    // this card whatever the editor's set was opened with.
    if (!Ads_BCard->refreshCurrent()) {
        ShowMsg(QStringLiteral("This card is no longer in the database: it was deleted elsewhere and "
                               "cannot be edited."),
                kInformation, QStringLiteral("ok"));
        return;
    }
    Ads_BCard->edit();
    SetFieldsReadOnly(false);
    SetToolButtons(Mode::Editing);
    setMode(Mode::Editing);
    settleEmailFields();
    Edt_FName->setFocus();
}

void TFrm_BCard::BtnSaveClick()
{
    LeaveFormatMode();
    if (viewflag == 1)
        return;
    if (!Edt_Birthday->hasAcceptableInput()) {
        ShowMsg(QStringLiteral("The Birthday \"%1\" is not a date between %2 and today. Type it as %3 or "
                               "%4, as %5 when the year is not known, or leave it empty.")
                    .arg(Edt_Birthday->lineEdit()->text(), QString::number(Edt_Birthday->minimumDate().year()),
                         QLocale().toString(QDate(1975, 3, 14), DateField::displayFormat()),
                         QStringLiteral("1975-03-14"),
                         QLocale().toString(QDate(1975, 3, 14), DateField::monthDayFormat())),
                kInformation, QStringLiteral("ok"));
        Edt_Birthday->setFocus();
        return;
    }
    // A card with nothing typed into it and no picture would be a blank row in every list.
    if (m_picture.isEmpty() && CardEditing::isEmptyCard(*Ads_BCard)) {
        ShowMsg(QStringLiteral("The card is empty."), kInformation, QStringLiteral("ok"));
        return;
    }
    if (addflag == 1 && WhenAddRedAddImage)
        saveWithPendingImage();
    else
        Ads_BCard->post();
    setMode(Mode::Viewing);
    SetToolButtons(Mode::Viewing);
    SetFieldsReadOnly(true);
    WhenAddRedAddImage = false;
    Ads_BCardAfterScroll();
}

// The new card and its picture are stored together or not at all.
void TFrm_BCard::saveWithPendingImage()
{
    const QByteArray jpeg = readTempJpeg();
    QVariantList pending;
    for (int c = 0; c < Ads_BCard->fieldCount(); ++c)
        pending.append(Ads_BCard->value(c));
    bool posted = false;
    try {
        Transaction transaction(Ads_BCard->database());
        Ads_BCard->post();
        posted = true;
        const qint64 ids = currentCardIds();
        CardEditing::openImageRow(*Ads_BcImage, ids);
        CardEditing::storeImage(*Ads_BcImage, ids, jpeg);
        transaction.commit();
    } catch (...) {
        if (posted)
            restorePendingCard(pending);
        throw;
    }
}

// After a save that was rolled back the card is not stored, but the data set already lists it:
// the list is read again and the user's input is put back into a new pending card.
void TFrm_BCard::restorePendingCard(const QVariantList& values)
{
    Ads_BCard->open();
    Ads_BCard->last();
    Ads_BCard->append();
    const int keyCol = Ads_BCard->fieldIndex(QStringLiteral("Ids"));
    for (int c = 0; c < values.size() && c < Ads_BCard->fieldCount(); ++c)
        if (c != keyCol)
            Ads_BCard->setValue(c, values.at(c));
}

void TFrm_BCard::BtnCancelClick()
{
    LeaveFormatMode();
    if (!Ads_BCard->isOpen())
        return;
    Ads_BCard->cancel();
    setMode(Mode::Viewing);
    SetToolButtons(Mode::Viewing);
    SetFieldsReadOnly(true);
    WhenAddRedAddImage = false;
    // The card shown again gets its notes and picture back.
    Ads_BCardAfterScroll();
}

void TFrm_BCard::postChange(const std::function<void()>& change)
{
    Ads_BCard->edit();
    try {
        change();
        Ads_BCard->post();
    } catch (...) {
        Ads_BCard->cancel();
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Deleting

void TFrm_BCard::BtnDeleteClick()
{
    LeaveFormatMode();
    if (!hasCards())
        return;
    const QVariant state = Ads_BCard->value(QStringLiteral("Recstate"));
    if (!state.isNull() && state.toInt() == -1) {
        if (confirmed(QStringLiteral("The Record was in Trash Box,Do you Confirm to Delete it from Trash Box!")))
            deleteForGood();
    } else if (confirmed(QStringLiteral("Do you Confirm to Delete Current Record?"))) {
        moveToTrashBox();
    }
}

void TFrm_BCard::DeletetoTrashBox1Click() { BtnDeleteClick(); }

void TFrm_BCard::Delete1Click()
{
    LeaveFormatMode();
    if (!hasCards())
        return;
    if (confirmed(QStringLiteral("Do you Confirm to Direct Delete Current Record?")))
        deleteForGood();
}

void TFrm_BCard::deleteForGood()
{
    CardList::deleteForGood(Ads_BCard->database(), currentCardIds());
    // The row is gone from the table already; this takes it out of the editor's list.
    Ads_BCard->remove();
}

void TFrm_BCard::moveToTrashBox()
{
    const int trash = CardEditing::trashCategoryOrZero(Ads_BCard->database());
    postChange([&] {
        Ads_BCard->setValue(QStringLiteral("pid"), trash);
        Ads_BCard->setValue(QStringLiteral("Recstate"), -1);
    });
}

// ---------------------------------------------------------------------------------------------
// Notes and picture of the current card

void TFrm_BCard::loadCardExtras()
{
    const qint64 ids = currentCardIds();
    Ads_ActiveList->close();
    Ads_ActiveList->setSql(CardEditing::notesQuery());
    Ads_ActiveList->setParams(CardEditing::cardKeyParams(ids));
    Ads_ActiveList->open();
    updateContactButton();
    CardEditing::openImageRow(*Ads_BcImage, ids);
    if (Ads_BcImage->isEmpty() || Ads_BcImage->isNull(QStringLiteral("BcImage")))
        showPicture({});
    else
        showPictureFromJpeg(Ads_BcImage->value(QStringLiteral("BcImage")).toByteArray());
}

void TFrm_BCard::clearCardExtras()
{
    Ads_ActiveList->close();
    Ads_BcImage->close();
    updateContactButton();
    showPicture({});
}

void TFrm_BCard::reloadNotes(qint32 noteToShow)
{
    Ads_ActiveList->open();
    if (noteToShow > 0)
        Ads_ActiveList->locate(QStringLiteral("ids"), noteToShow);
    updateContactButton();
}

void TFrm_BCard::Btn_ContactClick()
{
    if (!m_notesRunner || !Ads_ActiveList->isOpen())
        return;
    const qint32 current = Ads_ActiveList->isEmpty() ? 0 : Ads_ActiveList->value(QStringLiteral("ids")).toInt();
    PubActiveRecno = m_notesRunner(currentCardIds(), current);
    reloadNotes(PubActiveRecno);
}

void TFrm_BCard::showPicture(Bitmap24 picture)
{
    m_picture = std::move(picture);
    Image1->setPicture(m_picture.isEmpty() ? QImage() : m_picture.toImage());
    Lbl_State->setText(CardEditing::pictureSizeText(m_picture.width, m_picture.height));
}

// A picture that cannot be decoded is shown as no picture.
void TFrm_BCard::showPictureFromJpeg(const QByteArray& jpeg)
{
    std::optional<Bitmap24> decoded = decodeJpeg(jpeg);
    showPicture(decoded ? std::move(*decoded) : Bitmap24());
}

// The file is recognised by the end of its name; one that cannot be read leaves the picture as
// it was.
bool TFrm_BCard::readPictureFile(const QString& path)
{
    const QString upper = path.toUpper();
    if (upper.endsWith(QLatin1String("JPG")) || upper.endsWith(QLatin1String("JPEG"))) {
        QString error;
        const QByteArray bytes = readWholeFile(path, &error);
        std::optional<Bitmap24> decoded = bytes.isEmpty() ? std::nullopt : decodeJpeg(bytes);
        if (!decoded)
            return false;
        showPicture(std::move(*decoded));
        return true;
    }
    if (upper.endsWith(QLatin1String("BMP"))) {
        QImage image;
        if (!image.load(path, "BMP") || image.isNull())
            return false;
        showPicture(Bitmap24::fromImage(image));
        return true;
    }
    return false;
}

QByteArray TFrm_BCard::writeTempJpeg()
{
    if (m_picture.isEmpty())
        fail(QStringLiteral("%1: there is no picture to write.").arg(QDir::toNativeSeparators(tempJpegPath())));
    QString error;
    const QByteArray jpeg = encodeJpeg(m_picture, kJpegQuality, &error);
    if (jpeg.isEmpty())
        fail(error);
    writeWholeFile(tempJpegPath(), jpeg);
    return jpeg;
}

QByteArray TFrm_BCard::readTempJpeg() const
{
    QString error;
    const QByteArray jpeg = readWholeFile(tempJpegPath(), &error);
    if (!error.isEmpty())
        fail(error);
    return jpeg;
}

void TFrm_BCard::storeImageOfCurrentCard(const QByteArray& jpeg)
{
    const qint64 ids = currentCardIds();
    CardEditing::openImageRow(*Ads_BcImage, ids);
    CardEditing::storeImage(*Ads_BcImage, ids, jpeg);
}

void TFrm_BCard::SpeedButton1Click()
{
    // A card being added takes its picture when it is saved, the first card of a database too.
    if (!hasCurrentRow())
        return;
    const QString name = Services::prompts().openFileName(
        QStringLiteral("Load Business Card image"), QString(),
        QStringLiteral("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)"));
    if (name.isEmpty())
        return;
    readPictureFile(name);
    const QByteArray jpeg = writeTempJpeg();
    Lbl_State->setText(CardEditing::pictureSizeText(m_picture.width, m_picture.height));
    if (addflag == 1)
        WhenAddRedAddImage = true;
    else
        storeImageOfCurrentCard(jpeg);
}

void TFrm_BCard::SpeedButton2Click()
{
    if (viewflag != 1 || !hasCards())
        return;
    if (!confirmed(QStringLiteral("Do you Confirm to Delete the Image?")))
        return;
    // A card without an image row has nothing stored to clear; no row is made for it.
    CardEditing::openImageRow(*Ads_BcImage, currentCardIds());
    if (!Ads_BcImage->isEmpty()) {
        Ads_BcImage->edit();
        Ads_BcImage->setValue(QStringLiteral("BcImage"), QVariant());
        Ads_BcImage->post();
    }
    showPicture({});
}

void TFrm_BCard::Sbtn_SaveImageClick()
{
    QString name = Services::prompts().saveFileName(QStringLiteral("Save Image to ..."), QString(),
                                                    QStringLiteral("JPEG Image File (*.jpeg *.jpg)"),
                                                    QStringLiteral("jpg"));
    if (name.isEmpty())
        return;
    if (!QFileInfo(name).fileName().contains(QLatin1Char('.')))
        name += QStringLiteral(".jpg");
    if (m_picture.isEmpty())
        fail(QStringLiteral("%1: there is no picture to write.").arg(QDir::toNativeSeparators(name)));
    QString error;
    const QByteArray jpeg = encodeJpeg(m_picture, kJpegQuality, &error);
    if (jpeg.isEmpty())
        fail(error);
    writeWholeFile(name, jpeg);
}

void TFrm_BCard::SpeedButton4Click()
{
    // Parented to the editor so that it can be used while the editor runs modally; it is set
    // free when the editor goes.
    auto* viewer = new TFrm_ImgView(this);
    viewer->setWindowFlag(Qt::Window);
    viewer->programFolder = programFolder;
    viewer->pubBMP = m_picture;
    m_viewers.append(viewer);
    viewer->show();
}

// ---------------------------------------------------------------------------------------------
// Web site and mail

void TFrm_BCard::Btn_GoWebSiteClick()
{
    // What the field shows counts, saved or not.
    openWebAddress(Edt_WebSite->text());
}

void TFrm_BCard::openMail(QLineEdit* field)
{
    const QUrl url = CardEditing::mailUrl(field->text());
    if (!url.isEmpty())
        Services::desktop().openUrl(url);
}

void TFrm_BCard::Btn_SendEmail1Click() { openMail(Edt_Email1); }

void TFrm_BCard::Btn_SendEmail2Click() { openMail(Edt_Email2); }

// ---------------------------------------------------------------------------------------------
// E-mail check

void TFrm_BCard::Edt_Email1Exit() { checkEmail(Edt_Email1, QStringLiteral("Email0")); }

void TFrm_BCard::Edt_Email2Exit() { checkEmail(Edt_Email2, QStringLiteral("Email1")); }

void TFrm_BCard::checkEmail(QLineEdit* field, const QString& column)
{
    if (viewflag == 1 || m_checkingEmail)
        return;
    if (Ads_BCard->state() != DataSet::Edit && Ads_BCard->state() != DataSet::Insert)
        return;
    m_checkingEmail = true;
    const QString trimmed = CardEditing::trimmedText(field->text());
    if (trimmed != field->text()) {
        field->setText(trimmed);
        Ads_BCard->setValue(column, trimmed.isEmpty() ? QVariant() : QVariant(trimmed));
    }
    // An empty field is no misspelling, and an address is looked at once per change: one the
    // user kept after the question, or one that was there when the adding or editing began,
    // is not asked about again.
    if (trimmed.isEmpty() || m_settledEmail.value(field) == trimmed) {
        m_checkingEmail = false;
        return;
    }
    m_settledEmail.insert(field, trimmed);
    const bool retype = !CardEditing::emailLooksRight(trimmed)
        && confirmed(QStringLiteral("Email Spelling is Wrong,Retype again?"), QStringLiteral("Infomation"));
    m_checkingEmail = false;
    if (retype)
        returnFocusTo(field);
}

void TFrm_BCard::settleEmailFields()
{
    m_settledEmail.clear();
    for (QLineEdit* field : {Edt_Email1, Edt_Email2})
        m_settledEmail.insert(field, CardEditing::trimmedText(field->text()));
}

// The field the focus comes from does not run its own check for this move.
void TFrm_BCard::returnFocusTo(QWidget* field)
{
    m_focusReturningTo = field;
    field->setFocus(Qt::OtherFocusReason);
    m_focusReturningTo = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Letter case

void TFrm_BCard::ChangeUpper1Click() { chooseConversion(0); }
void TFrm_BCard::lowercase1Click() { chooseConversion(1); }
void TFrm_BCard::FirstLetterUppercase1Click() { chooseConversion(2); }

void TFrm_BCard::chooseConversion(int conversion)
{
    if (!hasCurrentRow())
        return;
    FormatValue = conversion;
    if (!FormatWholeRecFlag) {
        enterFormatMode();
        return;
    }
    auto convert = [this] { CardEditing::convertColumns(*Ads_BCard, CardEditing::wholeRecordColumns(), FormatValue); };
    if (viewflag == 1)
        postChange(convert);
    else
        convert();
}

void TFrm_BCard::ConvertWholeRecord1Click()
{
    FormatWholeRecFlag = ConvertWholeRecord1->isChecked();
    if (FormatWholeRecFlag)
        LeaveFormatMode(); // conversions now act at once; the button no longer stays pressed
}

void TFrm_BCard::BtnFormatClick()
{
    if (BtnFormat->isChecked() && !FormatWholeRecFlag)
        enterFormatMode();
    else
        LeaveFormatMode();
}

void TFrm_BCard::enterFormatMode()
{
    FormatingFlag = true;
    BtnFormat->setChecked(true);
    setHandCursor(true);
}

void TFrm_BCard::LeaveFormatMode()
{
    FormatingFlag = false;
    if (BtnFormat)
        BtnFormat->setChecked(false);
    setHandCursor(false);
}

void TFrm_BCard::setHandCursor(bool on)
{
    if (on == m_handCursor)
        return;
    m_handCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TFrm_BCard::Edt_CardIDClick(QWidget* field)
{
    if (!FormatingFlag || FormatValue < 0 || !hasCurrentRow())
        return;
    const QString column = columnOf(field);
    if (column.isEmpty())
        return;
    if (viewflag == 1) {
        postChange([&] {
            Ads_BCard->setValue(column, CardEditing::convertedValue(Ads_BCard->value(column), FormatValue));
        });
        return;
    }
    QString shown;
    if (auto* line = qobject_cast<QLineEdit*>(field))
        shown = line->text();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
        shown = memo->toPlainText();
    Ads_BCard->setValue(column, CardEditing::convertedValue(shown, FormatValue));
}

// ---------------------------------------------------------------------------------------------
// Find, locate, help, exit

void TFrm_BCard::BtnFindClick()
{
    if (m_searchRunner) {
        if (const std::optional<CardQuery> found = m_searchRunner()) {
            CardQuery where;
            where.params = found->params;
            if (!found->condition.trimmed().isEmpty())
                where.condition = QStringLiteral(" Where ") + found->condition;
            openCards(where);
        }
    }
    LeaveFormatMode();
}

void TFrm_BCard::BtnLocateClick() { LeaveFormatMode(); }

void TFrm_BCard::BtnHelpClick()
{
    Services::desktop().openFile(QDir(programFolder).filePath(QStringLiteral("VLMhelp.html")));
}

void TFrm_BCard::btnExitClick() { close(); }

} // namespace vlm
