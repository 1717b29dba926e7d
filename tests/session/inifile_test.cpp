/*
 * Tests IniFile, the settings file reader and writer, against files kept in a temporary documents
 * folder that TempDocuments creates for each test. Section and key names match without regard to
 * case, values come back trimmed and unquoted, and an absent entry reads as an empty string.
 * readInteger returns the leading digits of a value, or 0. Writes stay in memory until save(),
 * which changes only the affected line, adds new entries and sections at the end of their scope,
 * and writes a 0600 file. A failed save throws IniFile::Error and leaves the file on disk as it
 * was.
 */
#include "platform/inifile.h"

#include "support/ambiente.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// CR LF line ends, a comment, a blank separator line, a lower-case section, a padded value and a
// quoted value give each read rule an input to act on.
const QString kSample = QStringLiteral("; impostazioni\r\n"
                                       "[Login]\r\n"
                                       "username = mario \r\n"
                                       "Password=\"abc def\"\r\n"
                                       "\r\n"
                                       "[url]\r\n"
                                       "server=https://host:10443\r\n"
                                       "[Versione]\r\n"
                                       "documents=5\r\n"
                                       "vuoto=\r\n"
                                       "testo=7abc\r\n"
                                       "lettere=abc\r\n");

// An empty expected string stands for an entry that readString does not find.
struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

TEST(IniFile, readsWithProfileSemantics)
{
    TempDocuments docs;
    docs.writeIni(kSample);
    const IniFile ini(docs.iniPath());
    ASSERT_TRUE(ini.exists());
    const ReadCase cases[] = {
        {"Login", "username", "mario"},          // value trimmed
        {"LOGIN", "USERNAME", "mario"},          // names compared without case
        {"Login", "password", "abc def"},        // surrounding quotes dropped
        {"Url", "server", "https://host:10443"}, // section written in lower case
        {"Login", "server", ""},                 // key of another section
        {"Path", "ldv", ""},                     // missing section
        {"Versione", "vuoto", ""},
    };
    // Section and key are added to the failure message, so a failing row can be told apart from
    // the others.
    for (const auto& c : cases)
        EXPECT_EQ(ini.readString(QString::fromLatin1(c.section), QString::fromLatin1(c.key)).toStdString(), c.expected)
            << c.section << "/" << c.key;

    // Only leading digits are taken: "7abc" reads 7, while "abc", an empty value and an absent key
    // all read 0.
    const struct {
        const char* key;
        int expected;
    } integers[] = {{"documents", 5}, {"vuoto", 0}, {"testo", 7}, {"lettere", 0}, {"manca", 0}};
    for (const auto& c : integers)
        EXPECT_EQ(ini.readInteger(QStringLiteral("Versione"), QString::fromLatin1(c.key)), c.expected) << c.key;
}

TEST(IniFile, missingFileReadsEmpty)
{
    TempDocuments docs;
    // With no file, exists() is false and reads give an empty string rather than failing.
    const IniFile ini(docs.iniPath());
    EXPECT_FALSE(ini.exists());
    EXPECT_TRUE(ini.readString(QStringLiteral("Login"), QStringLiteral("username")).isEmpty());
}

TEST(IniFile, writingChangesOneLineAndKeepsTheRest)
{
    TempDocuments docs;
    docs.writeIni(kSample);
    IniFile ini(docs.iniPath());
    // This matches the existing [Login]/username line despite the different case, and the expected
    // text shows the line rewritten with the key spelling passed here.
    ini.writeString(QStringLiteral("login"), QStringLiteral("USERNAME"), QStringLiteral("luigi"));
    // A new key in an existing section goes after its last entry, before the blank line that
    // closes the section.
    ini.writeString(QStringLiteral("Login"), QStringLiteral("cod_cliente_default"), QStringLiteral("ORVALIS"));
    // A new section is added at the end of the file, after a blank separator line.
    ini.writeString(QStringLiteral("Path"), QStringLiteral("ldv"), QStringLiteral("/tmp/ldv"));
    ini.save();

    const QString expected = QStringLiteral("; impostazioni\r\n"
                                            "[Login]\r\n"
                                            "USERNAME=luigi\r\n"
                                            "Password=\"abc def\"\r\n"
                                            "cod_cliente_default=ORVALIS\r\n"
                                            "\r\n"
                                            "[url]\r\n"
                                            "server=https://host:10443\r\n"
                                            "[Versione]\r\n"
                                            "documents=5\r\n"
                                            "vuoto=\r\n"
                                            "testo=7abc\r\n"
                                            "lettere=abc\r\n"
                                            "\r\n"
                                            "[Path]\r\n"
                                            "ldv=/tmp/ldv\r\n");
    EXPECT_EQ(docs.readIni().toStdString(), expected.toStdString());
    // Reopening the saved file checks that the rewritten text reads back.
    const IniFile back(docs.iniPath());
    EXPECT_EQ(back.readString(QStringLiteral("Login"), QStringLiteral("username")), QStringLiteral("luigi"));
}

TEST(IniFile, aValueCannotInjectAnEntry)
{
    TempDocuments docs;
    docs.makeConfigDir();
    IniFile ini(docs.iniPath());
    // The value carries CR LF and a section header. Reading [Url]/server afterwards gives empty,
    // so line breaks inside a value cannot start a new section or key.
    ini.writeString(QStringLiteral("Stampa"), QStringLiteral("url_stampante_zpl"),
                    QStringLiteral("x\r\n[Url]\r\nserver=http://evil"));
    ini.save();
    const IniFile back(docs.iniPath());
    EXPECT_TRUE(back.readString(QStringLiteral("Url"), QStringLiteral("server")).isEmpty());
}

TEST(IniFile, createdFileIsPrivateToItsOwner)
{
    TempDocuments docs;
    docs.makeConfigDir();
    IniFile ini(docs.iniPath());
    ini.writeString(QStringLiteral("Login"), QStringLiteral("password"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    ini.save();
    struct stat st {};
    ASSERT_EQ(::stat(docs.iniPath().toLocal8Bit().constData(), &st), 0);
    // Only the owner may read and write the file; group and other permission bits must all be
    // clear.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Hidden files are listed too, so a leftover temporary file would raise the count above one.
    EXPECT_TRUE(QDir(docs.configDir()).entryList(QDir::Hidden | QDir::Files).size() == 1) << "no temporary file left";
}

TEST(IniFile, writeFailuresRaiseAndLeaveTheFileAsItWas)
{
    TempDocuments docs;
    {
        // The inner block destroys this IniFile before the folder and file are created below.
        IniFile ini(docs.iniPath()); // folder missing
        ini.writeString(QStringLiteral("Login"), QStringLiteral("username"), QStringLiteral("x"));
        EXPECT_THROW(ini.save(), IniFile::Error);
    }
    docs.writeIni(kSample);
    ::chmod(docs.iniPath().toLocal8Bit().constData(), 0400);
    IniFile ini(docs.iniPath());
    ini.writeString(QStringLiteral("Login"), QStringLiteral("username"), QStringLiteral("x"));
    EXPECT_THROW(ini.save(), IniFile::Error);
    EXPECT_EQ(docs.readIni(), kSample);
}

} // namespace
