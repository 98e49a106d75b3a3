// The update list and its checks, the local file dates, the service envelope, the folder cleaning
// and the updater written out of the program's resources.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <filesystem>

#include "core/base/Common.h"
#include "core/maintenance/OnlineUpdate.h"
#include "support/core/TestSupport.h"

namespace {

// HashA is 64 lowercase hex digits. HashB is 64 hex digits with uppercase letters, and the parse
// is expected to store it lowercased.
const QString HashA = QString(64, QLatin1Char('a'));
const QString HashB = QStringLiteral("0123456789ABCDEF").repeated(4);

// Permission bits only, as a number, so they can be compared with octal literals such as 0755.
int Mode(const QString& fileName) {
  return int(std::filesystem::status(fileName.toStdString()).permissions() & std::filesystem::perms::mask);
}

void Touch(const QString& fileName, const QDateTime& modified) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
  ASSERT_TRUE(file.flush());  // a later flush would set the time again
  ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// One FileInfo element with its children in the usual order and a fixed description.
QString Entry(const QString& name, const QString& date, const QString& address, const QString& hash) {
  return QStringLiteral("<FileInfo><FileName>%1</FileName><Description>d</Description>"
                        "<UpdateDate>%2</UpdateDate><DownAddress>%3</DownAddress><SHA256>%4</SHA256></FileInfo>")
      .arg(name, date, address, hash);
}

}  // namespace

// Dates use either separator, with or without leading zeros, and anything after the date part is
// ignored. 2024-02-30 does not exist, so it yields an invalid QDate, the same as text that is no
// date at all.
TEST(OnlineUpdate, UpdateDatesAreReadFromTheDatePart) {
  const struct {
    const char* text;
    QDate date;
  } cases[] = {
      {"2024/03/05 10:20:00", QDate(2024, 3, 5)},
      {"2024-3-5", QDate(2024, 3, 5)},
      {"2024-03-05", QDate(2024, 3, 5)},
      {"2024/12/31", QDate(2024, 12, 31)},
      {"2024-03-05T10:20", QDate(2024, 3, 5)},  // no blank: the first ten characters
      {"2024-02-30", QDate()},
      {"yesterday", QDate()},
      {"", QDate()},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseUpdateDate(QString::fromUtf8(c.text)), c.date) << c.text;
}

// IsUpdate is 1 when the local file is missing or was last changed before midnight starting the
// listed day. A change at exactly midnight, or later that day, gives 0; 23:59 the day before gives
// 1.
TEST(OnlineUpdate, IsUpdateComparesWithMidnightOfTheDate) {
  TempFolder folder;
  const QDate date(2024, 3, 5);
  Touch(folder.File("same-day"), QDateTime(date, QTime(8, 0)));
  Touch(folder.File("midnight"), QDateTime(date, QTime(0, 0)));
  Touch(folder.File("day-before"), QDateTime(date.addDays(-1), QTime(23, 59)));
  const struct {
    const char* file;
    int isUpdate;
  } cases[] = {{"missing", 1}, {"same-day", 0}, {"midnight", 0}, {"day-before", 1}};
  for (const auto& c : cases) EXPECT_EQ(IsUpdate(folder.File(c.file), date), c.isUpdate) << c.file;
  EXPECT_FALSE(GetLocalFileDate(folder.File("missing")).isValid());
}

// Children come out of order and an unknown element has its own child; a FileInfo nested in
// another element is not taken, so exactly two files result. Names and addresses are trimmed of
// blanks.
TEST(OnlineUpdate, ListChildrenInAnyOrderAndUnknownElementsIgnored) {
  TempFolder program;
  Touch(program.File("Varlo"), QDateTime(QDate(2024, 3, 6), QTime(9, 0)));
  const QString xml = QStringLiteral(
      "<UpdateList><Header>ignored</Header>"
      "<FileInfo><SHA256>%1</SHA256><DownAddress> https://h.example/a/Varlo </DownAddress>"
      "<Unknown><Deep>x</Deep></Unknown><UpdateDate>2024/03/05 10:20:00</UpdateDate>"
      "<Description>主程序</Description><FileName> Varlo </FileName></FileInfo>"
      "<Other><FileInfo><FileName>nested</FileName></FileInfo></Other>"
      "<FileInfo><FileName>help.html</FileName><UpdateDate>2024-3-5</UpdateDate>"
      "<DownAddress>https://h.example/help.html</DownAddress><SHA256>%2</SHA256></FileInfo>"
      "</UpdateList>").arg(HashA, HashB);
  UpdateList list;
  QString error;
  ASSERT_TRUE(ParseUpdateList(xml, program.Path(), &list, &error)) << error.toStdString();
  EXPECT_TRUE(list.refused.isEmpty());
  ASSERT_EQ(list.files.size(), 2);
  const UpdateFileInfo& varlo = list.files.at(0);
  EXPECT_EQ(varlo.fileName, "Varlo");
  EXPECT_EQ(varlo.description, "主程序");
  EXPECT_EQ(varlo.updateDate, QDate(2024, 3, 5));
  EXPECT_EQ(varlo.downAddress, "https://h.example/a/Varlo");
  EXPECT_EQ(varlo.sha256, HashA.toLatin1());
  // The local Varlo was changed on 2024-03-06, after midnight of the listed 2024-03-05.
  EXPECT_EQ(varlo.isUpdate, 0);  // the local file is newer
  EXPECT_EQ(list.files.at(1).sha256, HashB.toLower().toLatin1());
  EXPECT_EQ(list.files.at(1).isUpdate, 1);  // missing locally
  EXPECT_TRUE(HasUpdates(list.files));
}

// Each entry here must be dropped and its name recorded, in list order. The cases cover a name
// that is a path or a dot name, an empty name, the name update.manifest, an address that is not
// https or not absolute, and a hash that is missing, one digit short or not hex.
TEST(OnlineUpdate, UnsafeEntriesAreLeftOutAndNamed) {
  TempFolder program;
  const QString ok = QStringLiteral("https://h.example/f");
  const struct {
    const char* name;
    QString address;
    QString hash;
  } refused[] = {
      {"../evil", ok, HashA},
      {"/etc/x", ok, HashA},
      {"a/b", ok, HashA},
      {"a\\b", ok, HashA},
      {"..", ok, HashA},
      {".", ok, HashA},
      {"", ok, HashA},
      {"update.manifest", ok, HashA},
      {"plain-http", QStringLiteral("http://h.example/f"), HashA},
      {"ftp", QStringLiteral("ftp://h.example/f"), HashA},
      {"relative", QStringLiteral("/files/f"), HashA},
      {"no-hash", ok, QString()},
      {"short-hash", ok, HashA.left(63)},
      {"bad-hash", ok, QString(64, QLatin1Char('g'))},
  };
  QString xml = QStringLiteral("<UpdateList>") + Entry("good", "2024-03-05", ok, HashA);
  for (const auto& r : refused) xml += Entry(QString::fromUtf8(r.name), "2024-03-05", r.address, r.hash);
  xml += QStringLiteral("</UpdateList>");

  UpdateList list;
  QString error;
  ASSERT_TRUE(ParseUpdateList(xml, program.Path(), &list, &error)) << error.toStdString();
  ASSERT_EQ(list.files.size(), 1);
  EXPECT_EQ(list.files.at(0).fileName, "good");
  QStringList expected;
  for (const auto& r : refused) expected << QString::fromUtf8(r.name);
  EXPECT_EQ(list.refused, expected);
  // An empty name is shown as a placeholder line rather than a blank one.
  EXPECT_EQ(RefusedFilesMessage({"../evil", ""}), "以下文件无法安全更新:\n../evil\n(无文件名)");
}

// A list with no FileInfo parses successfully and offers no updates.
TEST(OnlineUpdate, ListsWithoutFilesOrBrokenOnes) {
  TempFolder program;
  UpdateList list;
  QString error;
  ASSERT_TRUE(ParseUpdateList("<UpdateList><Note/></UpdateList>", program.Path(), &list, &error));
  EXPECT_TRUE(list.files.isEmpty());
  EXPECT_FALSE(HasUpdates(list.files));

  // An unclosed list, empty text, and an entry whose date does not parse each fail with an error
  // text and leave no files.
  for (const QString& broken : {QStringLiteral("<UpdateList><FileInfo>"), QStringLiteral(""),
                                "<UpdateList>" + Entry("f", "soon", "https://h/f", HashA) + "</UpdateList>"}) {
    error.clear();
    EXPECT_FALSE(ParseUpdateList(broken, program.Path(), &list, &error)) << broken.toStdString();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(list.files.isEmpty());
  }
}

// Every start element's name is recorded, and only the operation's children in the service
// namespace are taken as parameters. The product id is fixed at 8, and the verify code is sent
// empty.
TEST(OnlineUpdate, RequestEnvelopeAndResponse) {
  const QByteArray body = BuildGetUpdateListRequest(QStringLiteral("code-1"));
  QXmlStreamReader xml(body);
  QStringList path;
  QStringList parameters;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    path << xml.name().toString();
    if (xml.namespaceUri() == UpdateServiceNamespace && xml.name() != QStringLiteral("GetUpdateList"))
      parameters << xml.name().toString() + "=" + xml.readElementText();
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(path.mid(0, 3), QStringList({"Envelope", "Body", "GetUpdateList"}));
  EXPECT_EQ(parameters, QStringList({"ProductID=8", "MachineCode=code-1", "VerifyCode="}));
  EXPECT_EQ(GetUpdateListSoapAction(), UpdateServiceNamespace + "GetUpdateList");

  // The inner list arrives as escaped text and must come back unescaped. The response element
  // carries a different namespace here, and the reader still accepts it.
  const QByteArray response =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
      "<soap:Body><GetUpdateListResponse xmlns=\"urn:x\"><GetUpdateListResult>0</GetUpdateListResult>"
      "<UpdateList>&lt;UpdateList&gt;&lt;/UpdateList&gt;</UpdateList></GetUpdateListResponse></soap:Body></soap:Envelope>";
  QString list;
  QString error;
  ASSERT_TRUE(ReadGetUpdateListResponse(response, &list, &error)) << error.toStdString();
  EXPECT_EQ(list, "<UpdateList></UpdateList>");

  // A SOAP fault is refused with its fault string in the error; text that is not SOAP at all is
  // refused too.
  const QByteArray fault =
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
      "<faultcode>soap:Server</faultcode><faultstring>boom</faultstring></soap:Fault></soap:Body></soap:Envelope>";
  EXPECT_FALSE(ReadGetUpdateListResponse(fault, &list, &error));
  EXPECT_TRUE(error.contains("boom")) << error.toStdString();
  EXPECT_FALSE(ReadGetUpdateListResponse("<html>not soap", &list, &error));
}

// The first call makes a 36-character code and stores it under MachineCode; later calls return
// that same stored code.
TEST(OnlineUpdate, MachineCodeIsMadeOnceAndKept) {
  const QString first = MachineCode();
  EXPECT_EQ(first.size(), 36);
  EXPECT_EQ(MachineCode(), first);
  EXPECT_EQ(RegReadString("MachineCode"), first);
}

// A missing folder is created. Every file, hidden ones and update.manifest included, is removed,
// while subfolders and their contents stay.
TEST(OnlineUpdate, ClearFolderRemovesOnlyFiles) {
  TempFolder folder;
  const QString update = folder.File("Update/");
  EXPECT_TRUE(ClearFolder(update));  // created when missing
  EXPECT_TRUE(QDir(update).exists());
  for (const char* name : {"a.bin", ".hidden", "update.manifest"}) {
    QFile f(update + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QDir().mkpath(update + "sub"));
  QFile inner(update + "sub/kept");
  ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
  inner.close();
  EXPECT_TRUE(ClearFolder(update));
  EXPECT_EQ(QDir(update).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"sub"});
  EXPECT_TRUE(QFile::exists(update + "sub/kept"));
}

// The written updater must match the one built next to the tests byte for byte. The size check
// keeps an empty or placeholder build from passing.
TEST(OnlineUpdate, ExtractUpdaterWritesTheBuiltUpdaterOnlyWhenMissing) {
  TempFolder folder;
  QFile built(BinDir() + "Update");
  ASSERT_TRUE(built.open(QIODevice::ReadOnly));
  const QByteArray expected = built.readAll();
  ASSERT_GT(expected.size(), 1000);

  ASSERT_TRUE(ExtractUpdater(folder.Path()));
  QFile written(folder.File("Update"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll() == expected);
  // The written updater must be executable, with mode 0755.
  EXPECT_EQ(Mode(folder.File("Update")), 0755);
  written.close();

  // An existing file stays as it is, whatever it holds.
  QFile existing(folder.File("Update"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly | QIODevice::Truncate));
  existing.write("mine");
  existing.close();
  ASSERT_TRUE(QFile::setPermissions(folder.File("Update"), QFile::ReadOwner | QFile::WriteOwner));
  // A file already there counts as success and keeps both its contents and its 0600 mode.
  EXPECT_TRUE(ExtractUpdater(folder.Path()));
  ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
  EXPECT_EQ(existing.readAll(), "mine");
  EXPECT_EQ(Mode(folder.File("Update")), 0600);
}

TEST(OnlineUpdate, FoldersOfTheUpdate) {
  const QString savedAppPath = AppPath;
  AppPath = "/data/varlo/";
  // Downloads go under the data folder; the updater sits in the program folder under the name
  // Update.
  SetUpdateProgramFolder("/opt/varlo", "/opt/varlo/Varlo");
  EXPECT_EQ(UpdateDownloadFolder(), "/data/varlo/Update/");
  EXPECT_EQ(UpdateProgramFolder(), "/opt/varlo/");
  EXPECT_EQ(UpdaterFile(), "/opt/varlo/Update");
  EXPECT_EQ(UpdateProgramFile(), "/opt/varlo/Varlo");
  // A portable copy keeping its data in the program folder: the updater has the name "Update".
  TempFolder portable;
  AppPath = portable.Path();
  // With data and program in one folder, downloads go to UpdateFiles/ rather than Update/, which
  // would share its name with the updater file there.
  SetUpdateProgramFolder(portable.Path().chopped(1));
  EXPECT_EQ(UpdateDownloadFolder(), portable.File("UpdateFiles/"));
  // With no program folder set, the updater is looked for in the folder of the running binary.
  SetUpdateProgramFolder({});
  EXPECT_EQ(UpdaterFile(), BinDir() + "Update");
  AppPath = savedAppPath;
}
