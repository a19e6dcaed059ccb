// Felmar as the loader makes it: its joins, its device entries on real files, and whole saves
// and restores through the persistence interaction.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "felmar_fixture.h"

namespace {

using felmar_test::fileExists;
using felmar_test::LoadedFelmar;
using felmar_test::readWholeFile;
using felmar_test::TemporaryFolder;
using felmar_test::writeWholeFile;
using orvik_standin::Kind;

// Felmar loaded through the real loader.
class FelmarJoin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(felmar.loadResult, 0); }
    LoadedFelmar felmar;
};

TEST_F(FelmarJoin, TakesPersistenceAsFelmarPersistenceInBothRoles) {
    ASSERT_NE(felmar.persistence, nullptr);
    EXPECT_STREQ(felmar.persistence->name, "felmarPersistence");
    InteractionInstance* persistence = felmar.standIn.instance(Kind::persistence);
    // The stand-in's memory device is role 1's first performer; Felmar follows it.
    EXPECT_EQ(getNumberOfPerformers(persistence, 1), 2);
    // Role 2 hands back the very performer that joined, so one object serves both roles.
    EXPECT_EQ(getSomePerformer(persistence, 2), felmar.persistence);
}

// A null performer is how a refusal shows. The two accepted kinds prove that the nulls do not come
// from a component that refuses everything.
TEST_F(FelmarJoin, RefusesWhatItDoesNotTakePartIn) {
    EXPECT_EQ(felmar.standIn.join(felmar.component, Kind::drawing).performer, nullptr);
    EXPECT_EQ(felmar.standIn.join(felmar.component, Kind::sharing).performer, nullptr);
    EXPECT_NE(felmar.standIn.join(felmar.component, Kind::events).performer, nullptr);
    EXPECT_NE(felmar.standIn.join(felmar.component, Kind::logging).performer, nullptr);
}

// Here the refusal shows in the registration and not in the performer: both joins yield a
// performer, but registering under role 1 gives 0 for the first and -7 for the second.
TEST_F(FelmarJoin, IsRefusedAsASecondSourceOfPassing) {
    Performer* second = nullptr;
    ASSERT_EQ(felmar.standIn.load("Felmar", &second), 0);
    const auto first = felmar.standIn.join(felmar.component, Kind::passing, {1});
    const auto refused = felmar.standIn.join(second, Kind::passing, {1});
    ASSERT_NE(first.performer, nullptr);
    ASSERT_NE(refused.performer, nullptr);
    EXPECT_EQ(first.registrations, std::vector<int>{0});
    EXPECT_EQ(refused.registrations, std::vector<int>{-7});
    // As a source it answers every request without doing anything.
    char* control = reinterpret_cast<char*>(1);
    auto* source = static_cast<DataTransportByPassingPerformerData*>(first.performer->data)->source;
    // control starts as a non-null pointer, so the null checked next can only have been stored by
    // the handler.
    EXPECT_EQ(source->getControlHandler(first.performer, -1, &control), 0);
    EXPECT_EQ(control, nullptr);
}

TEST_F(FelmarJoin, KeepsConfigurationInItsOwnStore) {
    EXPECT_EQ(felmar.standIn.getConfig(felmar.component, "anything"), 0);
    felmar.standIn.putConfig(felmar.component, "anything", 42);
    EXPECT_EQ(felmar.standIn.getConfig(felmar.component, "anything"), 42);
    // Keys are compared with their case: "anything" now holds 42, while "Anything" still reads as
    // 0, like a key that was not put.
    EXPECT_EQ(felmar.standIn.getConfig(felmar.component, "Anything"), 0);
}

// Felmar loaded, and a private folder for the profiles it writes and reads.
class FelmarProfile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(felmar.loadResult, 0); }
    TemporaryFolder folder;
    LoadedFelmar felmar;
};

// One location with the codes that a write and a read of it must give. The folder differs for each
// test, so the table can only hold a placeholder for it.
struct LocationCase {
    const char* label;
    const char* location; // "@" stands for the test's folder
    int writeResult;
    int readResult;
};

void PrintTo(const LocationCase& c, std::ostream* out) { *out << c.label; }

class FelmarLocation : public FelmarProfile, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(FelmarLocation, AnswersWithTheDocumentedCode) {
    const LocationCase& c = GetParam();
    std::string location;
    const char* given = nullptr;
    if (c.location != nullptr) {
        location = c.location;
        if (const size_t at = location.find('@'); at != std::string::npos)
            location.replace(at, 1, folder.path());
        given = location.c_str();
    }
    char** names = reinterpret_cast<char**>(1);
    char** texts = reinterpret_cast<char**>(1);
    int count = -1;
    // The read has to come before the write: in the missingFile case the write creates the file,
    // and a later read would find it instead of answering -9.
    EXPECT_EQ(felmar.read(given, &names, &texts, &count), c.readResult);
    const char* sectionNames[] = {"a"};
    const char* sectionTexts[] = {"x"};
    EXPECT_EQ(felmar.write(given, sectionNames, sectionTexts, 1), c.writeResult);
}

// A location that is not "file:" with an absolute path gives -5 both ways. With a well-formed one
// the two differ: for "file:@/none/orvik.txt" the read answers -9 because there is no file, and
// the write -5 because there is no folder to create it in.
INSTANTIATE_TEST_SUITE_P(Cases, FelmarLocation,
                         ::testing::Values(LocationCase{"databaseUrl", "database:/map", -5, -5},
                                           LocationCase{"nullLocation", nullptr, -5, -5},
                                           LocationCase{"relativePath", "file:orvik.txt", -5, -5},
                                           LocationCase{"noPath", "file:", -5, -5},
                                           LocationCase{"missingFile", "file:@/orvik.txt", 0, -9},
                                           LocationCase{"missingFolder", "file:@/none/orvik.txt",
                                                        -5, -9}),
                         [](const ::testing::TestParamInfo<LocationCase>& info) {
                             // The label becomes part of the test's name, so it must be unique in
                             // the table and hold only letters, digits and underscores.
                             return std::string(info.param.label);
                         });

// Two participants of the test's own beside Felmar's empty section.
struct Participants {
    // Static because restore is a plain function without access to a Participants object. The
    // constructor empties it, so entries from an earlier object do not leak into the next test.
    static inline std::vector<std::string> restored;
    static int saveAlpha(Performer*, char** text) {
        *text = strdup("colour=red\nsize=3\n");
        return 0;
    }
    static int saveBeta(Performer*, char** text) {
        *text = strdup("one line");
        return 0;
    }
    static int restore(Performer* participant, const char* text) {
        restored.push_back(std::string(participant->name) + ":" + (text ? text : "(null)"));
        return 0;
    }
    // The performers are given the addresses of these tables, so the tables are members that last
    // as long as the object does.
    PersistenceParticipantTable alphaTable{saveAlpha, restore};
    PersistenceParticipantTable betaTable{saveBeta, restore};
    Performer* alpha = nullptr;
    Performer* beta = nullptr;

    // Alpha is registered before beta, and the save test expects their sections in that order
    // after Felmar's own.
    explicit Participants(InteractionInstance* persistence) {
        restored.clear();
        alpha = generatePersistencePerformer(persistence, "alphaPersistence", 0, nullptr, nullptr,
                                             &alphaTable);
        beta = generatePersistencePerformer(persistence, "betaPersistence", 0, nullptr, nullptr,
                                            &betaTable);
        registerPerformer(persistence, 2, alpha);
        registerPerformer(persistence, 2, beta);
    }
};

// The layout puts a line break after each text, even one that already ends in one. So "size=3\n"
// is followed by an empty line in the file, and "one line" comes back from the restore as "one
// line\n".
TEST_F(FelmarProfile, SavesEveryParticipantAndRestoresThemFromTheFile) {
    InteractionInstance* persistence = felmar.standIn.instance(Kind::persistence);
    Participants participants(persistence);
    const std::string url = folder.url("orvik.txt");

    ASSERT_EQ(felmar.standIn.saveProfile(felmar.persistence, url.c_str()), 0);
    EXPECT_EQ(readWholeFile(folder.file("orvik.txt")),
              "3\nbegin felmarPersistence\nend\n"
              "begin alphaPersistence\ncolour=red\nsize=3\n\nend\n"
              "begin betaPersistence\none line\nend\n");
    // The name with ".new" must be gone once a save has succeeded; only the profile itself stays
    // in the folder.
    EXPECT_FALSE(fileExists(folder.file("orvik.txt.new")));

    ASSERT_EQ(felmar.standIn.restoreProfile(felmar.persistence, url.c_str()), 0);
    EXPECT_EQ(Participants::restored,
              (std::vector<std::string>{"alphaPersistence:colour=red\nsize=3\n\n",
                                        "betaPersistence:one line\n"}));

    // The interaction belongs to the fixture and outlives the local participants, so both
    // performers are taken out of it, and then deleted, before their tables go out of scope.
    unregisterPerformer(persistence, 2, participants.alpha);
    unregisterPerformer(persistence, 2, participants.beta);
    deletePersistencePerformer(persistence, participants.alpha);
    deletePersistencePerformer(persistence, participants.beta);
}

// The count promises two sections, but "garbage" stands where the second "begin" line belongs,
// hence -2. Comparing the bytes afterwards shows that a failed restore does not rewrite the file.
TEST_F(FelmarProfile, ACorruptProfileFailsAndStaysAsItWas) {
    const std::string corrupt = "2\nbegin felmarPersistence\nend\ngarbage\n";
    writeWholeFile(folder.file("orvik.txt"), corrupt);
    EXPECT_EQ(felmar.standIn.restoreProfile(felmar.persistence, folder.url("orvik.txt").c_str()),
              -2);
    EXPECT_EQ(readWholeFile(folder.file("orvik.txt")), corrupt);
}

TEST_F(FelmarProfile, ReplacingKeepsTheProfilesPermissions) {
    writeWholeFile(folder.file("orvik.txt"), "0\n");
    // 0640 is chosen to differ from what a new file commonly gets: 0666 under a umask of 022 gives
    // 0644, which would fail the check below.
    ASSERT_EQ(chmod(folder.file("orvik.txt").c_str(), 0640), 0);
    const char* names[] = {"a"};
    const char* texts[] = {"x"};
    ASSERT_EQ(felmar.write(folder.url("orvik.txt").c_str(), names, texts, 1), 0);
    struct stat status {};
    ASSERT_EQ(stat(folder.file("orvik.txt").c_str(), &status), 0);
    // st_mode also holds the file type, so the mask leaves just the permission bits.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(readWholeFile(folder.file("orvik.txt")), "1\nbegin a\nx\nend\n");
}

// Dotfiles kept in a repository: the profile is a link, maybe to another link.
TEST_F(FelmarProfile, ALinkedProfileIsReplacedWhereItLivesAndStaysALink) {
    ASSERT_EQ(mkdir(folder.file("dotfiles").c_str(), 0755), 0);
    const std::string target = folder.file("dotfiles/orvik.txt");
    writeWholeFile(target, "0\n");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(symlink(target.c_str(), folder.file("middle").c_str()), 0);
    // The chain is orvik.txt to middle to dotfiles/orvik.txt. This link is relative and the other
    // absolute, so both forms are followed; a relative target counts from the link's own folder,
    // not from the working directory.
    ASSERT_EQ(symlink("middle", folder.file("orvik.txt").c_str()), 0);
    const char* names[] = {"a"};
    const char* texts[] = {"x"};

    ASSERT_EQ(felmar.write(folder.url("orvik.txt").c_str(), names, texts, 1), 0);
    struct stat link {};
    // lstat describes the link itself. stat would follow it, and S_ISLNK could then not be true.
    ASSERT_EQ(lstat(folder.file("orvik.txt").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    ASSERT_EQ(lstat(folder.file("middle").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(readWholeFile(target), "1\nbegin a\nx\nend\n");
    struct stat written {};
    ASSERT_EQ(stat(target.c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0600u);
    // A leftover could lie beside the real file or beside the link, so both places are checked.
    EXPECT_FALSE(fileExists(target + ".new"));
    EXPECT_FALSE(fileExists(folder.file("orvik.txt.new")));
}

// A file-size limit makes the disk "full" part-way through the save.
TEST_F(FelmarProfile, ASaveThatBreaksOffLeavesTheOldProfileWhole) {
    const std::string old = "1\nbegin felmarPersistence\nend\n";
    writeWholeFile(folder.file("orvik.txt"), old);
    const std::string url = folder.url("orvik.txt");
    const std::string large(64 * 1024, 'x');

    // The limit is set in a child because it holds for the whole process and would otherwise break
    // later writes of the test program.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ ends the process. When it is ignored, the write that passes the limit
        // fails with EFBIG instead, and the device gets to handle the error.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // The 64 KiB text is sixteen times this limit, so the save breaks off with part of the new
        // profile written.
        limit.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        const char* names[] = {"felmarPersistence", "big"};
        const char* texts[] = {nullptr, large.c_str()};
        const int written = felmar.write(url.c_str(), names, texts, 2);
        // The exit status carries the cause the device left in errno.
        _exit(written == -5 ? errno : 255);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // EFBIG proves two things at once: the device answered -5, and its own clearing up did not
    // overwrite the errno of the failed write.
    EXPECT_EQ(WEXITSTATUS(status), EFBIG) << "255: the write did not answer -5";
    EXPECT_EQ(readWholeFile(folder.file("orvik.txt")), old);
    EXPECT_FALSE(fileExists(folder.file("orvik.txt.new")));
}

} // namespace
