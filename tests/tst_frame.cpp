#include <unistd.h>

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

#include "DiskFiles.h"
#include "FrameFixture.h"
#include "core/files/LaunchArguments.h"
#include "core/files/RecentList.h"
#include "gui/about/frmAbout.h"
#include "gui/document/frmNotePad.h"
#include "gui/files/FileCommands.h"
#include "gui/frame/FrameService.h"
#include "gui/frame/Toolbar.h"
#include "gui/search/SearchCommands.h"
#include "gui/search/frmFind.h"
#include "gui/textbox/TextBox.h"

namespace {

// The captions of form (a window and every control in it that shows one) that do not fit
// within the room their control gives them, as the control's style lays them out, each as
// "caption: needed > room".
QStringList captionsCutOff(QWidget* form) {
    QStringList cut;
    const auto check = [&cut](const QString& caption, int needed, int room) {
        if (needed > room) cut << QStringLiteral("%1: %2 > %3").arg(caption).arg(needed).arg(room);
    };
    QList<QWidget*> widgets = form->findChildren<QWidget*>();
    widgets.prepend(form);
    for (QWidget* w : std::as_const(widgets)) {
        if (!w->isVisibleTo(form) && w != form) continue;
        const QFontMetrics fm(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty()) continue;
            QString shown = label->text();
            if (label->buddy()) shown.remove(QLatin1Char('&'));
            // Empty lines at the end show nothing.
            while (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
            const QRect room = label->contentsRect();
            const QRect needed = fm.boundingRect(
                QRect(0, 0, room.width(), 100000),
                (label->wordWrap() ? Qt::TextWordWrap : 0) | Qt::AlignLeft | Qt::AlignTop, shown);
            check(shown, needed.width(), room.width());
            check(shown + QStringLiteral(" (height)"), needed.height(), room.height());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty()) continue;
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = button->text();
            const bool push = qobject_cast<QPushButton*>(button) != nullptr;
            QStyle::SubElement element = QStyle::SE_PushButtonContents;
            if (qobject_cast<QCheckBox*>(button)) element = QStyle::SE_CheckBoxContents;
            if (qobject_cast<QRadioButton*>(button)) element = QStyle::SE_RadioButtonContents;
            if (!push && element == QStyle::SE_PushButtonContents) continue;
            const QRect room = button->style()->subElementRect(element, &opt, button);
            const QString shown = QString(button->text()).remove(QLatin1Char('&'));
            check(shown, fm.horizontalAdvance(shown), room.width());
            check(shown + QStringLiteral(" (height)"), fm.height(), room.height());
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            if (box->title().isEmpty()) continue;
            QStyleOptionGroupBox opt;
            opt.initFrom(box);
            opt.text = box->title();
            opt.textAlignment = box->alignment();
            opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            opt.lineWidth = 1;
            const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &opt,
                                                             QStyle::SC_GroupBoxLabel, box);
            check(box->title(), fm.horizontalAdvance(box->title()), label.width());
            check(box->title() + QStringLiteral(" (inside)"), box->rect().contains(label) ? 0 : 1,
                  0);
        } else if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            QStyleOptionTitleBar opt;
            opt.initFrom(sub);
            opt.text = sub->windowTitle();
            opt.titleBarFlags = sub->windowFlags();
            opt.titleBarState = int(sub->windowState());
            opt.subControls = QStyle::SC_All;
            opt.rect = QRect(0, 0, sub->width(), sub->contentsMargins().top());
            const QRect label = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt,
                                                             QStyle::SC_TitleBarLabel, sub);
            const QFontMetrics titleFont(QApplication::font("QMdiSubWindowTitleBar"));
            check(opt.text, titleFont.horizontalAdvance(opt.text), label.width());
        }
    }
    return cut;
}

}  // namespace

// The frame, the document windows and the slot registry working together: start-up, File New,
// closing with the save question, the menu bar, arranging, and the frame's shut-down.
class tst_Frame : public QObject {
    Q_OBJECT
private:
    using Answer = DialogService::Answer;

    static QStringList menuBarCaptions(frmMDI& frame) {
        QStringList captions;
        for (QAction* a : frame.menuBar()->actions()) captions << a->text();
        return captions;
    }
    static void type(frmNotePad* w, const QByteArray& text) { w->Text1->setSelText(text); }
    static QString savePrompt(const QString& caption) {
        return QStringLiteral("Coccosa dinte 'a [") + caption +
               QStringLiteral("] è state cagnate.\n\rAstipamme chello ca e' cagnate?");
    }

private slots:
    void startsWithOneUntitledWindow() {
        FrameFixture f;
        QCOMPARE(f.frame().windowTitle(), QStringLiteral("Tavulella"));
        QCOMPARE(f.documents().size(), 1);
        frmNotePad* w = f.documents().first();
        QCOMPARE(w->Caption(), QStringLiteral("Senza nomme"));
        QCOMPARE(w->Tag(), QStringLiteral("1"));
        QCOMPARE(f.active(), w);
        AppState& s = f.frame().state();
        QCOMPARE(s.slotTables.upperBound(), 1);
        QCOMPARE(s.slotTables.state(1).Changed, DocumentState::False);
        QVERIFY(s.slotTables.HasOpenDocuments());
        QCOMPARE(s.search.SearchDirection, qint16(1));
        QCOMPARE(s.EditButtonsHidden, DocumentState::False);
        QVERIFY(f.frame().picToolbar()->editButtonsVisible());
        QCOMPARE(menuBarCaptions(f.frame()),
                 (QStringList{"&File", "&Cagnamme", "C&ercamme", "C'&amma fa?", "Fe&nesta",
                              "C&hi songh'io"}));
        QVERIFY(!f.dialogs().unexpectedDialog());
    }

    // Started with files: each opens as File, Open opens a chosen file, refusals included, and
    // the frame shows only their windows; when none opens, the start-up window is made.
    // "$D" stands for the folder the files are in, the caller's working folder.
    void startsWithTheFilesItIsGiven_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("captions");  // "" for the untitled start-up window
        QTest::addColumn<QStringList>("prompts");   // of the messages, "$D" for the folder
        QTest::addColumn<QStringList>("recent");    // the recent-files list, latest first
        const QString bad = QStringLiteral("Impossibile aprire il file: $D/");
        QTest::newRow("one relative path") << QStringList{"a.txt"} << QStringList{"$D/A.TXT"}
                                           << QStringList{} << QStringList{"$D/a.txt"};
        QTest::newRow("paths and URIs, in order")
            << QStringList{"sub/../a.txt", "file://$D/b%20c.txt", "file:$D/a:b.txt"}
            << QStringList{"$D/A.TXT", "$D/B C.TXT", "$D/A:B.TXT"} << QStringList{}
            << QStringList{"$D/a:b.txt", "$D/b c.txt", "$D/a.txt"};
        QTest::newRow("a name with a colon is a path")
            << QStringList{"a:b.txt"} << QStringList{"$D/A:B.TXT"} << QStringList{}
            << QStringList{"$D/a:b.txt"};
        QTest::newRow("refusals (a password left out), then one that opens")
            << QStringList{"http://user:secret@example.org/a.txt", "file://elsewhere$D/a.txt", "big.txt",
                           "gone.txt", "file://localhost$D/a.txt"}
            << QStringList{"$D/A.TXT"}
            << QStringList{"Chisto nun è nu file 'e chistu computer, nun se po' arapì: "
                           "http://user@example.org/a.txt",
                           "Chisto nun è nu file 'e chistu computer, nun se po' arapì: "
                           "file://elsewhere$D/a.txt",
                           "'O file è troppo gruosso po pute' arapì.", bad + "gone.txt"}
            << QStringList{"$D/a.txt", "$D/gone.txt"};
        // "$E" is the byte E8 on the command line, "$X" the character the program holds it as.
        QTest::newRow("a name that is not UTF-8, as a path and as a URI")
            << QStringList{"caff$E.txt", "file://$D/caff%E8.txt"}
            << QStringList{"$D/CAFF\uFFFD.TXT", "$D/CAFF\uFFFD.TXT"} << QStringList{}
            << QStringList{"$D/caff$X.txt"};
        QTest::newRow("none opens") << QStringList{"gone.txt"} << QStringList{""}
                                    << QStringList{bad + "gone.txt"} << QStringList{"$D/gone.txt"};
    }

    void startsWithTheFilesItIsGiven() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, prompts);
        QFETCH(QStringList, recent);
        QString dir;
        FrameFixture f(nullptr, QString(), [&](FrameFixture& start) {
            dir = start.dir().path();
            start.writeFile(QStringLiteral("a.txt"), "uno");
            start.writeFile(QStringLiteral("b c.txt"), "due");
            start.writeFile(QStringLiteral("a:b.txt"), "tre");
            start.writeFile(QStringLiteral("big.txt"), QByteArray(65001, 'x'));
            DiskFiles::put(QFile::encodeName(dir) + "/caff\xe8.txt", "quattro");
            for (int i = 0; i < prompts.size(); ++i)
                start.dialogs().answerMessageBox(DialogService::Answer::Ok);
            // As the program's argv holds them.
            QList<QByteArray> bytes;
            std::vector<const char*> argv{"tavulella"};
            for (const QString& a : arguments.replaceInStrings(QStringLiteral("$D"), dir))
                bytes << a.toUtf8().replace("$E", "\xe8");
            for (const QByteArray& b : bytes) argv.push_back(b.constData());
            return LaunchArguments::argumentsOf(int(argv.size()), argv.data()).mid(1);
        });
        const auto removeRaw =
            qScopeGuard([&dir] { ::unlink(QFile::encodeName(dir) + "/caff\xe8.txt"); });
        QStringList shown;
        for (frmNotePad* w : f.documents())
            shown << (w->document().isUntitled() ? QString() : w->Caption());
        QCOMPARE(shown, captions.replaceInStrings(QStringLiteral("$D"), dir.toUpper()));
        QCOMPARE(f.documents().first()->Tag(), QStringLiteral("1"));
        QStringList told;
        for (const auto& call : f.dialogs().calls()) told << call.prompt;
        QCOMPARE(told, prompts.replaceInStrings(QStringLiteral("$D"), dir));
        QCOMPARE(RecentList(f.frame().services().settings()).entries(),
                 recent.replaceInStrings(QStringLiteral("$D"), dir)
                     .replaceInStrings(QStringLiteral("$X"), QString(QChar(0xDCE8))));
        QVERIFY2(!f.dialogs().unexpectedDialog(), qPrintable(f.dialogs().problems()));
    }

    // +N before a file starts its window's caret at the start of line N, the last line's
    // when the file has fewer (a line break that ends the file starts no line); +N as the
    // last argument is a file's name.
    void startsAtTheLineGiven_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QList<int>>("carets");  // SelStart of each window, in order
        const QByteArray lf = "uno\ndue\ntre\n";
        QTest::newRow("line 2") << lf << QStringList{"+2", "a.txt"} << QList<int>{4};
        QTest::newRow("past the end") << lf << QStringList{"+4", "a.txt"} << QList<int>{8};
        QTest::newRow("beyond any number")
            << lf << QStringList{"+99999999999", "a.txt"} << QList<int>{8};
        QTest::newRow("CR LF") << QByteArray("uno\r\ndue\r\n") << QStringList{"+2", "a.txt"}
                               << QList<int>{5};
        QTest::newRow("no final line break")
            << QByteArray("uno\ndue") << QStringList{"+3", "a.txt"} << QList<int>{4};
        QTest::newRow("only the next file; +1 and +0 at the start")
            << lf << QStringList{"+3", "a.txt", "a.txt", "+1", "a.txt", "+0", "a.txt"}
            << QList<int>{8, 0, 0, 0};
        QTest::newRow("last, a file's name")
            << lf << QStringList{"a.txt", "+2"} << QList<int>{0, 0};
    }

    void startsAtTheLineGiven() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, arguments);
        QFETCH(QList<int>, carets);
        FrameFixture f(nullptr, QString(), [&](FrameFixture& start) {
            start.writeFile(QStringLiteral("a.txt"), file);
            start.writeFile(QStringLiteral("+2"), "x");
            return arguments;
        });
        QList<int> shown;
        for (frmNotePad* w : f.documents()) shown << int(w->Text1->SelStart());
        QCOMPARE(shown, carets);
        QVERIFY2(f.dialogs().calls().isEmpty(), qPrintable(f.dialogs().problems()));
    }

    // A later launch's files, handed to the running frame: each is read before the call
    // returns (the caller may remove it then), opened or refused as on the command line, and a
    // waiting caller hears once every window opened for it has closed.
    void takesFilesHandedOver_data() {
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<QStringList>("captions");  // of the windows opened for the call
        QTest::addColumn<QStringList>("prompts");
        QTest::newRow("removed as soon as the call returns")
            << QStringList{"file://$D/a.txt", "file://$D/b%20c.txt"}
            << QStringList{"$U/A.TXT", "$U/B C.TXT"}
            << QStringList{
                   "'O file [$D/b c.txt] nun ce sta cchiù.\n\r'O testo resta ccà: si "
                   "l'astipate, 'o file se fa n'ata vota."};
        QTest::newRow("a name that is not UTF-8")
            << QStringList{"file://$D/a.txt", "file://$D/caff%E8.txt"}
            << QStringList{"$U/A.TXT", "$U/CAFF\uFFFD.TXT"} << QStringList{};
        QTest::newRow("no files: an empty window")
            << QStringList{} << QStringList{"Senza nomme:2"} << QStringList{};
        QTest::newRow("refusals")
            << QStringList{"http://example.org/a.txt", "file://$D/big.txt", "file://$D/gone.txt"}
            << QStringList{}
            << QStringList{
                   "Chisto nun è nu file 'e chistu computer, nun se po' arapì: "
                   "http://example.org/a.txt",
                   "'O file è troppo gruosso po pute' arapì.",
                   "Impossibile aprire il file: $D/gone.txt"};
    }

    void takesFilesHandedOver() {
        QFETCH(QStringList, uris);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, prompts);
        FrameFixture f;
        const QString dir = f.dir().path();
        f.writeFile(QStringLiteral("a.txt"), "uno");
        f.writeFile(QStringLiteral("b c.txt"), "due");
        f.writeFile(QStringLiteral("big.txt"), QByteArray(65001, 'x'));
        const QByteArray raw = QFile::encodeName(dir) + "/caff\xe8.txt";
        DiskFiles::put(raw, "due");
        const auto removeRaw = qScopeGuard([raw] { ::unlink(raw.constData()); });
        for (int i = 0; i < prompts.size(); ++i) f.dialogs().answerMessageBox(Answer::Ok);
        FrameService service;
        service.attach(f.frame());
        QSignalSpy closed(&service, &FrameService::WindowsClosed);
        service.open(uris.replaceInStrings(QStringLiteral("$D"), dir),
                     {{FrameService::WaitKey, QStringLiteral("t1")}});
        QFile::remove(f.path(QStringLiteral("a.txt")));
        QFile::remove(f.path(QStringLiteral("b c.txt")));
        FrameFixture::settle();

        QList<frmNotePad*> opened = f.documents().mid(1);
        QStringList shown;
        for (frmNotePad* w : opened) shown << w->Caption();
        QCOMPARE(shown, captions.replaceInStrings(QStringLiteral("$U"), dir.toUpper()));
        if (!opened.isEmpty() && !opened.first()->document().isUntitled()) {
            QCOMPARE(opened.first()->Text1->Text(), QByteArray("uno"));
            QCOMPARE(opened.last()->Text1->Text(), QByteArray("due"));
        }
        QStringList told;
        for (const auto& call : f.dialogs().calls()) told << call.prompt;
        QVERIFY2(!f.dialogs().unexpectedDialog(), qPrintable(f.dialogs().problems()));
        QCOMPARE(told, prompts.replaceInStrings(QStringLiteral("$D"), dir));

        // The caller waits while any of its windows is open, whatever else closes.
        f.documents().first()->close();
        for (int i = 0; i < opened.size(); ++i) {
            FrameFixture::settle();
            QCOMPARE(closed.size(), 0);
            opened[i]->close();
        }
        FrameFixture::settle();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first(), (QVariantList{"t1", !opened.isEmpty()}));
    }

    void handedFilesWaitForAnOpenModalDialog() {
        FrameFixture f;
        f.writeFile(QStringLiteral("a.txt"), "uno");
        FrameService service;
        service.attach(f.frame());
        QDialog question(&f.frame());
        question.setModal(true);
        question.show();
        service.open({QUrl::fromLocalFile(f.path(QStringLiteral("a.txt"))).toString()}, {});
        QTest::qWait(600);
        QCOMPARE(f.documents().size(), 1);
        question.close();
        QTRY_COMPARE(f.documents().size(), 2);
    }

    void newWindowsTakeTheLowestFreeSlot() {
        FrameFixture f;
        f.frame().NewDocumentWindow();
        f.frame().NewDocumentWindow();
        QCOMPARE(f.active()->Caption(), QStringLiteral("Senza nomme:3"));
        QCOMPARE(f.frame().state().slotTables.upperBound(), 3);

        f.documents().at(1)->close();  // untouched: closes without a question
        FrameFixture::settle();
        QCOMPARE(f.documents().size(), 2);
        f.frame().NewDocumentWindow();
        QCOMPARE(f.active()->Caption(), QStringLiteral("Senza nomme:2"));
        QCOMPARE(f.active()->Tag(), QStringLiteral("2"));
        QCOMPARE(f.frame().state().slotTables.upperBound(), 3);
        QVERIFY(f.dialogs().calls().isEmpty());
    }

    void aReusedSlotStartsAfresh() {
        FrameFixture f;
        f.frame().NewDocumentWindow();
        frmNotePad* w = f.active();
        type(w, "typed");
        f.dialogs().answerMessageBox(Answer::No);
        w->mnuFClose_Click();
        FrameFixture::settle();
        f.frame().NewDocumentWindow();
        frmNotePad* fresh = f.active();
        QCOMPARE(fresh->Caption(), QStringLiteral("Senza nomme:2"));
        QVERIFY(fresh->Text1->Text().isEmpty());
        QCOMPARE(fresh->documentState().Changed, DocumentState::False);
        fresh->mnuFClose_Click();  // nothing to ask
        FrameFixture::settle();
        QCOMPARE(f.dialogs().calls().size(), 1);
        QVERIFY2(!f.dialogs().unexpectedDialog(), qPrintable(f.dialogs().problems()));
    }

    void closingTheLastWindowBringsBackTheFrameMenu() {
        FrameFixture f;
        f.active()->mnuFClose_Click();
        FrameFixture::settle();
        QVERIFY(f.documents().isEmpty());
        QVERIFY(!f.frame().state().slotTables.HasOpenDocuments());
        QCOMPARE(menuBarCaptions(f.frame()), (QStringList{"&File", "&C'amma fa"}));
        QVERIFY(!f.frame().picToolbar()->editButtonsVisible());
        QCOMPARE(f.frame().state().EditButtonsHidden, DocumentState::True);
        QStringList fileItems;
        for (QAction* a : f.frame().mnuFile->actions())
            if (a->isVisible()) fileItems << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(fileItems, (QStringList{"&Nova", "&Arape", "J&ammuncenne", "-"}));

        // File, New brings a window, its menu and the edit buttons back (the flag stays).
        f.frame().mnuFNew_Click();
        QCOMPARE(f.active()->Caption(), QStringLiteral("Senza nomme:1"));
        QCOMPARE(menuBarCaptions(f.frame()).size(), 6);
        QVERIFY(f.frame().picToolbar()->editButtonsVisible());
        QCOMPARE(f.frame().state().EditButtonsHidden, DocumentState::True);
    }

    void theSaveQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stillOpen");
        QTest::newRow("cancel keeps the window") << int(Answer::Cancel) << true;
        QTest::newRow("no closes without saving") << int(Answer::No) << false;
    }

    void theSaveQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, stillOpen);
        FrameFixture f;
        frmNotePad* w = f.active();
        type(w, "x");
        QCOMPARE(w->documentState().Changed, DocumentState::True);
        f.dialogs().answerMessageBox(Answer(answer));
        w->mnuFClose_Click();
        FrameFixture::settle();
        const auto& call = f.dialogs().lastCall();
        QCOMPARE(call.prompt, savePrompt(QStringLiteral("Senza nomme")));
        QCOMPARE(call.buttons, DialogService::Buttons::YesNoCancel);
        QCOMPARE(call.icon, DialogService::Icon::Exclamation);
        QCOMPARE(call.title, QStringLiteral("Tavulella"));
        QCOMPARE(f.documents().size(), stillOpen ? 1 : 0);
        if (stillOpen) {
            QCOMPARE(w->documentState().Changed, DocumentState::True);
            f.dialogs().answerMessageBox(Answer::No);  // asked again
            w->mnuFClose_Click();
            FrameFixture::settle();
            QVERIFY(f.documents().isEmpty());
        }
        QVERIFY2(!f.dialogs().unexpectedDialog(), qPrintable(f.dialogs().problems()));
    }

    void yesSavesAnUntitledWindowThroughTheDialog() {
        FrameFixture f;
        type(f.active(), "ciao");
        const QString target = f.path(QStringLiteral("Nota.txt"));
        f.dialogs().answerMessageBox(Answer::Yes);
        f.dialogs().answerSave(target);
        f.active()->mnuFClose_Click();
        FrameFixture::settle();
        QCOMPARE(f.dialogs().callsOf(ScriptedDialogs::Kind::Save).first().fileName,
                 QStringLiteral("senzatit.txt"));
        QCOMPARE(FrameFixture::readFile(target), QByteArray("ciao\r\n"));
        QVERIFY(f.documents().isEmpty());
    }

    void yesNeverLosesText_data() {
        QTest::addColumn<bool>("cancelDialog");
        QTest::newRow("save dialog cancelled") << true;
        QTest::newRow("write fails") << false;
    }

    void yesNeverLosesText() {
        QFETCH(bool, cancelDialog);
        FrameFixture f;
        frmNotePad* w = f.active();
        type(w, "precious");
        f.dialogs().answerMessageBox(Answer::Yes);
        if (cancelDialog) {
            f.dialogs().cancelSave();
        } else {
            f.dialogs().answerSave(f.path(QStringLiteral("missing/folder/a.txt")));
            f.dialogs().answerMessageBox(Answer::Ok);  // the error box
        }
        w->mnuFClose_Click();
        FrameFixture::settle();
        QCOMPARE(f.documents().size(), 1);
        QCOMPARE(w->Text1->Text(), QByteArray("precious"));
        QCOMPARE(w->documentState().Changed, DocumentState::True);
        QCOMPARE(w->Caption(), QStringLiteral("Senza nomme"));
        if (!cancelDialog) {
            const auto& error = f.dialogs().lastCall();
            QCOMPARE(error.icon, DialogService::Icon::Exclamation);
            QCOMPARE(error.title, QStringLiteral("MDI"));
            QVERIFY(!error.prompt.isEmpty());
            QVERIFY(!error.busyPointer);
        }
        QVERIFY2(!f.dialogs().unexpectedDialog(), qPrintable(f.dialogs().problems()));
    }

    void yesSavesATitledWindowToItsRealPath() {
        FrameFixture f;
        const QString path = f.writeFile(QStringLiteral("MixedCase.txt"), "abc");
        f.frame().files().LoadFileIntoWindow(path);
        frmNotePad* w = f.active();
        QCOMPARE(w->Caption(), path.toUpper());
        type(w, "new ");
        f.dialogs().answerMessageBox(Answer::Yes);
        w->mnuFClose_Click();
        FrameFixture::settle();
        QCOMPARE(f.dialogs().calls().size(), 1);  // no save dialog
        QCOMPARE(FrameFixture::readFile(path), QByteArray("new abc\n"));
        QVERIFY(!QFile::exists(path.toUpper()));
    }

    void closingTheFrameAsksEveryChangedWindow() {
        FrameFixture f;
        const QString path = f.writeFile(QStringLiteral("a.txt"), "a");
        f.frame().files().LoadFileIntoWindow(path);
        f.frame().NewDocumentWindow();
        QList<frmNotePad*> docs = f.documents();
        QCOMPARE(docs.size(), 3);
        type(docs[1], "1");
        type(docs[2], "2");
        // A maximised window puts its caption into the frame's title; the question keeps the
        // frame's own caption all the same.
        docs[2]->showMaximized();
        QCOMPARE_NE(f.frame().windowTitle(), QStringLiteral("Tavulella"));
        // The first changed window is saved, the second answers Cancel: nothing closes, the
        // save stands.
        f.dialogs().answerMessageBox(Answer::Yes);
        f.dialogs().answerMessageBox(Answer::Cancel);
        QVERIFY(!f.frame().close());
        FrameFixture::settle();
        QCOMPARE(f.documents().size(), 3);
        QVERIFY(f.frame().isVisible());
        QCOMPARE(FrameFixture::readFile(path), QByteArray("1a\n"));
        QCOMPARE(docs[1]->documentState().Changed, DocumentState::False);
        QCOMPARE(docs[2]->documentState().Changed, DocumentState::True);
        QVERIFY2(!f.dialogs().unexpectedDialog(), qPrintable(f.dialogs().problems()));

        // Asked again, the answer No lets everything close.
        f.dialogs().answerMessageBox(Answer::No);
        QVERIFY(f.frame().close());
        FrameFixture::settle();
        QVERIFY(f.documents().isEmpty());
        QVERIFY(!f.frame().state().slotTables.HasOpenDocuments());
        QCOMPARE(f.dialogs().calls().size(), 3);
        for (const ScriptedDialogs::Call& call : f.dialogs().calls())
            QCOMPARE(call.title, QStringLiteral("Tavulella"));
    }

    void theWindowListEndsTheFileMenu() {
        FrameFixture f;
        f.frame().NewDocumentWindow();
        frmNotePad* w = f.active();
        emit w->mnufile->aboutToShow();
        QStringList tail;
        QList<QAction*> actions = w->mnufile->actions();
        const int n = static_cast<int>(actions.size());
        for (int i = n - 3; i < n; ++i)
            tail << (actions[i]->isSeparator() ? QStringLiteral("-") : actions[i]->text());
        QCOMPARE(tail, (QStringList{"-", "Senza nomme", "Senza nomme:2"}));
        QVERIFY(!actions[n - 2]->isChecked());
        QVERIFY(actions[n - 1]->isChecked());
        actions[n - 2]->trigger();
        QCOMPARE(f.active(), f.documents().first());
        // Opened again, the list is rebuilt rather than appended to.
        emit w->mnufile->aboutToShow();
        QCOMPARE(w->mnufile->actions().size(), actions.size());

        // Chosen from the open menu: the menu closes before its item acts, and the item is still
        // there to act. Once closed, the menu has given back its window, and the list goes.
        w->mnufile->popup(QPoint(0, 0));
        QVERIFY(w->mnufile->windowHandle());
        actions = w->mnufile->actions();
        w->mnufile->hide();
        actions.last()->trigger();
        QCOMPARE(f.active(), w);
        QTRY_VERIFY(!w->mnufile->windowHandle());
        QCOMPARE(w->mnufile->actions().size(), actions.size() - 3);
    }

    // A document window's menus take their items in when they first open; those with a
    // shortcut were there from the start. Opened, each lists them in its order, once.
    void theDocumentMenusListTheirItems_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("File") << "File"
                              << QStringList{"&Nova",
                                             "&Arape",
                                             "&Chiure",
                                             "Astipe",
                                             "As&tipa co nomme...",
                                             "-",
                                             "'&O niro 'ncoppo 'a carta",
                                             "-",
                                             "&Jammuncenne",
                                             "-",
                                             "Senza nomme"};
        QTest::newRow("Edit") << "Edit"
                              << QStringList{"&Taglia",
                                             "&Cuopie",
                                             "&'Ncolla",
                                             "&Levamme",
                                             "-",
                                             "&Piglia tutte cose",
                                             "&Che ore songhe e quante n'avimme ogge"};
        QTest::newRow("Search") << "Search"
                                << QStringList{"&Truvamme", "Tru&vamme, truvamme sempe"};
        QTest::newRow("Options") << "Options"
                                 << QStringList{"'E Strumiente", "&'A Parola", "'O culore addereta",
                                                "'O culore d''a parola"};
        QTest::newRow("Window") << "Window" << QStringList{"&'A coppa", "&Vicine"};
    }

    void theDocumentMenusListTheirItems() {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        FrameFixture f;
        frmNotePad* w = f.active();
        const QMap<QString, QMenu*> menus{{"File", w->mnufile},
                                          {"Edit", w->mnuEdit},
                                          {"Search", w->mnuSearch},
                                          {"Options", w->mnuOptions},
                                          {"Window", w->mnuWindow}};
        QMenu* m = menus.value(menu);
        for (int opening = 0; opening < 2; ++opening) {
            emit m->aboutToShow();
            QStringList shown;
            for (const QAction* a : m->actions()) {
                if (a->isVisible()) shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
            }
            QCOMPARE(shown, items);
        }
    }

    void tileMakesFullWidthBands() {
        FrameFixture f;
        f.frame().resize(600, 500);
        f.frame().NewDocumentWindow();
        f.frame().NewDocumentWindow();
        f.documents().first()->showMaximized();
        f.active()->mnuWTile_Click();
        const QRect area = f.frame().mdiArea()->viewport()->rect();
        int top = 0;
        for (frmNotePad* w : f.documents()) {
            QVERIFY(!w->isMaximized());
            QCOMPARE(w->geometry().top(), top);
            QCOMPARE(w->geometry().width(), area.width());
            top = w->geometry().bottom() + 1;
        }
        QCOMPARE(top, area.height());

        // The maximised window was the active one: it takes the last place.
        f.active()->mnuWCascade_Click();
        const QList<frmNotePad*> docs = f.documents();
        QCOMPARE(f.active(), docs[0]);
        QVERIFY(docs[2]->geometry().top() > docs[1]->geometry().top());
        QVERIFY(docs[2]->geometry().left() > docs[1]->geometry().left());
        QVERIFY(docs[0]->geometry().top() > docs[2]->geometry().top());
    }

    // Cascade: in creation order with the active window last, each one title bar down and to
    // the right of the one before, every title bar inside the area and uncovered by the windows
    // above it; the active window stays active and on top.
    void cascadeKeepsEveryTitleBarReadable_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("active");     // index in creation order
        QTest::addColumn<int>("maximised");  // -1: none
        QTest::newRow("three, the first active") << 3 << 0 << -1;
        QTest::newRow("ten, the first active") << 10 << 0 << -1;
        QTest::newRow("four, the third active and maximised") << 4 << 2 << 2;
    }

    void cascadeKeepsEveryTitleBarReadable() {
        QFETCH(int, count);
        QFETCH(int, active);
        QFETCH(int, maximised);
        FrameFixture f;
        for (int i = 1; i < count; ++i) f.frame().NewDocumentWindow();
        const QList<frmNotePad*> docs = f.documents();
        QCOMPARE(docs.size(), count);
        f.frame().mdiArea()->setActiveSubWindow(docs[active]);
        if (maximised >= 0) docs[maximised]->showMaximized();
        f.active()->mnuWCascade_Click();
        FrameFixture::settle();

        QList<QMdiSubWindow*> expected;
        for (frmNotePad* w : docs)
            if (w != docs[active]) expected << w;
        expected << docs[active];
        QCOMPARE(f.frame().mdiArea()->subWindowList(QMdiArea::StackingOrder), expected);
        QCOMPARE(f.active(), docs[active]);
        const QRect area = f.frame().mdiArea()->viewport()->rect();
        for (int i = 0; i < expected.size(); ++i) {
            const QRect g = expected[i]->geometry();
            QVERIFY(!expected[i]->isMaximized());
            const QRect titleBar(g.topLeft(),
                                 QSize(g.width(), expected[i]->contentsMargins().top()));
            QVERIFY(titleBar.height() > 0);
            QVERIFY2(area.contains(titleBar), qPrintable(QString::number(i)));
            for (int j = i + 1; j < expected.size(); ++j)
                QVERIFY2(!expected[j]->geometry().intersects(titleBar),
                         qPrintable(QStringLiteral("%1 covers the title bar of %2").arg(j).arg(i)));
            if (i > 0) {
                QVERIFY(g.top() > expected[i - 1]->geometry().top());
                QVERIFY(g.left() > expected[i - 1]->geometry().left());
            }
        }
    }

    // Each form as it first shows, in the fonts installed here: the frame with its toolbar and a
    // document window, the Find dialog and the About box.
    void everyCaptionFitsItsControl() {
        FrameFixture f;
        f.active()->mnuSFind_Click();
        frmAbout about;
        about.lblAbout->setText(frmAbout::AboutText());
        about.show();
        for (QWidget* form : {static_cast<QWidget*>(&f.frame()),
                              static_cast<QWidget*>(f.frame().searchCommands().findDialog()),
                              static_cast<QWidget*>(&about)}) {
            QVERIFY(form && form->isVisible());
            const QStringList cut = captionsCutOff(form);
            QVERIFY2(cut.isEmpty(), qPrintable(form->windowTitle() + QStringLiteral(": ") +
                                               cut.join(QStringLiteral("; "))));
        }
        QVERIFY(!f.frame().findChildren<QMdiSubWindow*>().isEmpty());
    }

    void noSlotIsHandedOutBeyondTheLimit() {
        FrameFixture f;
        auto& tables = f.frame().state().slotTables;
        while (tables.upperBound() < SlotTables<int>::MaxSlot) tables.FindFreeSlot();
        f.dialogs().answerMessageBox(Answer::Ok);
        f.frame().NewDocumentWindow();
        QCOMPARE(f.documents().size(), 1);
        QCOMPARE(f.dialogs().lastCall().title, QStringLiteral("MDI"));
        QVERIFY(!f.dialogs().lastCall().prompt.isEmpty());
        // Opening a file says the same, with the normal pointer back over the message.
        f.dialogs().answerMessageBox(Answer::Ok);
        f.frame().files().LoadFileIntoWindow(f.writeFile(QStringLiteral("a.txt"), "a"));
        QCOMPARE(f.documents().size(), 1);
        QCOMPARE(f.dialogs().calls().size(), 2);
        QCOMPARE(f.dialogs().lastCall().prompt, f.dialogs().calls().first().prompt);
        QVERIFY(!f.dialogs().lastCall().busyPointer);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY2(!f.dialogs().unexpectedDialog(), qPrintable(f.dialogs().problems()));
    }
};

QTEST_MAIN(tst_Frame)
#include "tst_frame.moc"
