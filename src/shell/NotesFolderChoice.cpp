#include "shell/NotesFolderChoice.h"

#include "dates/Language.h"
#include "shell/ToolkitWords.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QIcon>

#include <cstdio>
#include <cstring>

namespace shell {

namespace {
    constexpr const char* kOption = "--choose-notes-folder";
}

bool wantsNotesFolderChoice(int argc, char* argv[])
{
    return argc >= 2 && std::strcmp(argv[1], kOption) == 0;
}

int chooseNotesFolder(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The toolkit took its own options ("-platform xcb") out of the list by now.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 3) {
        std::fprintf(stderr, "tavel99: %s takes one folder at most\n", kOption);
        return 2;
    }
    const QString start = arguments.size() == 3 ? arguments.at(2) : QString();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/art/icon48.png")));
    // The language the calendar's page will speak: its stored one follows the system.
    const TLanguage language = EffectiveLanguage(laDefault);
    installToolkitWords(language);
    const QString chosen = QFileDialog::getExistingDirectory(
        nullptr, WordFor(Word::ChooseNotesFolder, language), start, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return 1;
    // The folder's bytes as the system spells them, so the launcher can enter it.
    const QByteArray line = QFile::encodeName(chosen) + '\n';
    return std::fwrite(line.constData(), 1, size_t(line.size()), stdout) == size_t(line.size())
            && std::fflush(stdout) == 0
        ? 0
        : 2;
}

} // namespace shell
