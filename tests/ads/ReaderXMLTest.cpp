// The ad configuration reader: what a document sets, what a missing attribute leaves, and
// the documents it rejects (too large, not XML, not ours) without configuring anything.
// Entities declared in a DOCTYPE are never expanded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AdRig.h"
#include "ads/AdIDs.h"
#include "ads/ReaderXMLController.h"
#include "platform/core/Log.h"

namespace {

// The configuration lives in class-wide state, so every test gets its own `run` to start from the
// initial values. `log` collects the lines that the tests count.
struct Reader : ::testing::Test {
    AdRunState run{sb::Platform::Android};
    sb::LogCapture log;
};

// Covers a complete document, with switches in several spellings, a position given twice and no
// FullInters_FirstLoad.
TEST_F(Reader, ADocumentSetsTheIdsSwitchesHouseAdAndOrders) {
    ASSERT_TRUE(ReaderXMLController::ReadDocument(R"(<?xml version="1.0"?>
        <AdsConfig CheckFull_Exit="True" CheckFull_Pause="false" CheckFull_LevelMain="t"
                   CheckFull_SFail="no" FullInters_Iterate="TRUE">
          <Ids FB_InterId="a" FB_2InterId="b" FB_3InterId="c" FB_VideoId="v"/>
          <Orders>
            <AdOrderData AdOrder="0" AdNumber="0" AdOrderName="fb"/>
            <AdOrderData AdOrder="0" AdNumber="1" AdOrderName="admob"/>
            <AdOrderData AdOrder="0" AdNumber="1" AdOrderName="netc"/>
            <AdOrderData AdOrder="5" AdNumber="4" AdOrderName="55"/>
          </Orders>
        </AdsConfig>)"));
    EXPECT_TRUE(AdIDs::is_ParsingDone);
    EXPECT_EQ(AdIDs::FB_InterId, "a");
    EXPECT_EQ(AdIDs::FB_2InterId, "b");
    EXPECT_EQ(AdIDs::FB_3InterId, "c");
    EXPECT_EQ(AdIDs::FB_VideoId, "v");
    // A switch is on when its text has a "t" or "T" in it.
    EXPECT_TRUE(AdIDs::checkFull_Exit);
    EXPECT_FALSE(AdIDs::checkFull_Pause);
    EXPECT_TRUE(AdIDs::checkFull_LevelMain);
    EXPECT_FALSE(AdIDs::checkFull_SuccessFail);
    EXPECT_FALSE(AdIDs::fullinters_firstload);
    EXPECT_TRUE(AdIDs::fullinters_iterate);
    // Only the iterate switch is on, so one of the two FullInters switches is enough to enable the
    // house ad.
    EXPECT_TRUE(AdIDs::houseAdEnabled());
    EXPECT_EQ(AdIDs::orderName(0, 0), "fb");
    EXPECT_EQ(AdIDs::orderName(0, 1), "admob") << "the first record of a position wins";
    // A position without a record gives the text "null", not an empty string; a negative order
    // gives the same instead of failing.
    EXPECT_EQ(AdIDs::orderName(0, 2), "null");
    EXPECT_EQ(AdIDs::orderName(5, 4), "55");
    EXPECT_EQ(AdIDs::orderName(-1, 0), "null");
    EXPECT_TRUE(log.lines().empty());
}

// Five of the six records are dropped: one has no name, one no order, and the others have an order
// or number that is not a whole number or does not fit an int. The last is kept, because spaces
// around the 2 are accepted and an empty name still counts as a name.
TEST_F(Reader, MissingAttributesLeaveTheirValuesUnset) {
    ASSERT_TRUE(ReaderXMLController::ReadDocument(R"(<AdsConfig CheckFull_Pause="True">
          <Ids FB_InterId="only-this"/>
          <Orders>
            <AdOrderData AdOrder="1" AdNumber="0"/>
            <AdOrderData AdNumber="1" AdOrderName="fb"/>
            <AdOrderData AdOrder="x" AdNumber="2" AdOrderName="fb"/>
            <AdOrderData AdOrder="1" AdNumber="3.5" AdOrderName="fb"/>
            <AdOrderData AdOrder="1" AdNumber="99999999999" AdOrderName="fb"/>
            <AdOrderData AdOrder=" 2 " AdNumber="0" AdOrderName=""/>
          </Orders>
        </AdsConfig>)"));
    EXPECT_TRUE(AdIDs::is_ParsingDone);
    EXPECT_TRUE(AdIDs::checkFull_Pause);
    EXPECT_FALSE(AdIDs::checkFull_Exit);
    EXPECT_FALSE(AdIDs::checkFull_LevelMain);
    EXPECT_FALSE(AdIDs::checkFull_SuccessFail);
    EXPECT_FALSE(AdIDs::houseAdEnabled());
    EXPECT_EQ(AdIDs::FB_InterId, "only-this");
    EXPECT_EQ(AdIDs::FB_2InterId, "");
    EXPECT_EQ(AdIDs::FB_VideoId, "");
    ASSERT_EQ(AdIDs::AdOrders.size(), 1u) << "records without a usable order, number or name";
    EXPECT_EQ(AdIDs::AdOrders[0], (AdOrderData{2, "", 0}));
    // Covers the numbers 0 to 3 that the dropped records used, so none of them was stored under a
    // default or a shortened number.
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(AdIDs::orderName(1, n), "null");
}

TEST_F(Reader, RejectedDocumentsConfigureNothingAndLogOneLine) {
    const std::string good =
        "<AdsConfig CheckFull_Pause=\"True\" FullInters_FirstLoad=\"True\">"
        "<Orders><AdOrderData AdOrder=\"0\" AdNumber=\"0\" "
        "AdOrderName=\"fb\"/></Orders></AdsConfig>";
    // The padding alone fills the limit, and the two tags add 11 + 12 bytes, so the document is 23
    // bytes too large.
    std::string huge =
        "<AdsConfig>" + std::string(ReaderXMLController::kMaxDocumentBytes, ' ') + "</AdsConfig>";
    struct Case {
        const char* what;
        std::string doc;
    };
    // The last case passes its length of 5 explicitly, because its first byte is zero and would
    // otherwise end the string at once.
    const Case cases[] = {
        {"larger than 256 KiB", huge},
        {"not closed", "<AdsConfig><Orders>"},
        {"not XML at all", "{\"orders\": []}"},
        {"empty", ""},
        {"someone else's document", "<Config><Orders/></Config>"},
        {"bytes that are not text", std::string("\0\xff\xfe<\x01", 5)},
    };
    for (const Case& c : cases) {
        // A good document is read before each bad one, so the checks show that a rejection also
        // clears what was configured earlier.
        ASSERT_TRUE(ReaderXMLController::ReadDocument(good));
        // Drops whatever was logged so far, so the single line counted below belongs to the
        // rejection.
        log.clear();
        EXPECT_FALSE(ReaderXMLController::ReadDocument(c.doc)) << c.what;
        EXPECT_FALSE(AdIDs::is_ParsingDone) << c.what;
        EXPECT_EQ(AdIDs::orderName(0, 0), "null") << c.what;
        EXPECT_FALSE(AdIDs::checkFull_Pause) << c.what;
        EXPECT_FALSE(AdIDs::houseAdEnabled()) << c.what;
        ASSERT_EQ(log.lines().size(), 1u) << c.what;
        // rfind with start position 0 can match only at the beginning, so this tests for the
        // prefix.
        EXPECT_EQ(log.lines()[0].rfind("ad configuration rejected: ", 0), 0u) << log.lines()[0];
    }
}

// The limit is inclusive: a document of exactly kMaxDocumentBytes is still read.
TEST_F(Reader, ADocumentOfExactlyTheLimitIsRead) {
    std::string doc = "<AdsConfig CheckFull_Exit=\"t\"></AdsConfig>";
    // The closing tag is 12 characters long, so the spaces go just before it and the document
    // stays well formed. The text starts at 42 bytes, and the padding is the limit minus 42.
    doc.insert(doc.size() - 12, ReaderXMLController::kMaxDocumentBytes - doc.size(), ' ');
    ASSERT_EQ(doc.size(), ReaderXMLController::kMaxDocumentBytes);
    EXPECT_TRUE(ReaderXMLController::ReadDocument(doc));
    EXPECT_TRUE(AdIDs::checkFull_Exit);
}

// A DOCTYPE does not cause a rejection. References to entities it declares stay in the values as
// literal text, while &amp; becomes & and &#65; becomes A.
TEST_F(Reader, DoctypeEntitiesAreNeverExpanded) {
    ASSERT_TRUE(ReaderXMLController::ReadDocument(R"(<?xml version="1.0"?>
        <!DOCTYPE AdsConfig [
          <!ENTITY secret SYSTEM "file:///etc/passwd">
          <!ENTITY lol "lollollollollollollollollollol">
          <!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
          <!ENTITY on "True">
        ]>
        <AdsConfig CheckFull_Exit="&on;">
          <Ids FB_InterId="&secret;" FB_2InterId="&lol2;" FB_3InterId="&amp;&#65;"/>
        </AdsConfig>)"));
    EXPECT_EQ(AdIDs::FB_InterId, "&secret;");
    EXPECT_EQ(AdIDs::FB_2InterId, "&lol2;");
    EXPECT_EQ(AdIDs::FB_3InterId, "&A") << "only the predefined and character references";
    EXPECT_FALSE(AdIDs::checkFull_Exit) << "\"&on;\" is not True: it has no t in it";
}

TEST_F(Reader, FilesAreReadUpToTheLimitAndAMissingFileIsRejected) {
    const auto dir = std::filesystem::temp_directory_path() / "shiftbot_ads_reader";
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "ok.xml") << "<AdsConfig CheckFull_SFail=\"T\"/>";
        // The enclosing block closes this stream before the reads below. Without it, part of the
        // text could still be buffered and the file on disk might be under the limit.
        std::ofstream big(dir / "big.xml");
        big << "<AdsConfig>" << std::string(ReaderXMLController::kMaxDocumentBytes, ' ')
            << "</AdsConfig>";
    }
    EXPECT_TRUE(ReaderXMLController::ReadFile(dir / "ok.xml"));
    EXPECT_TRUE(AdIDs::checkFull_SuccessFail);
    log.clear();
    EXPECT_FALSE(ReaderXMLController::ReadFile(dir / "big.xml"));
    EXPECT_FALSE(ReaderXMLController::ReadFile(dir / "none.xml"));
    // One line for the oversized file and one for the missing one.
    EXPECT_EQ(log.lines().size(), 2u);
    // The earlier success with ok.xml does not survive a failed read.
    EXPECT_FALSE(AdIDs::is_ParsingDone);
    std::filesystem::remove_all(dir);
}

TEST_F(Reader, AWalkOverARejectedConfigurationShowsNothing) {
    // The constructor reads a valid document with a house ad switch on. The broken document then
    // replaces it before start(), so the components begin with a rejected configuration.
    AdRig rig("", "FullInters_FirstLoad=\"True\"");
    EXPECT_FALSE(ReaderXMLController::ReadDocument("<AdsConfig"));
    rig.start();
    // Orders 0 to 3 are all asked for, and the video after them, so no placement can fall back on
    // the configuration read first.
    for (int order = 0; order < 4; ++order)
        rig.manager->show_AD_Inster_NOW(order);
    rig.manager->show_AD_Video();
    rig.tw.frames(5);
    EXPECT_EQ(rig.overlay(), nullptr);
    EXPECT_EQ(rig.manager->lastShownBy, "");
    EXPECT_EQ(rig.tw->scenes().size(), 2u) << "no house ad";
}

}  // namespace
