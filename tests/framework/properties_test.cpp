/*
 * Pins down how PropertiesFile stores and finds keys. With sections on, a key is "section::name"
 * split at the first "::", and getSectionPropertyNames lists the names under one exact section. By
 * default keys and section queries are folded to upper case, and setCaseSensitive(true) keeps them
 * as given. Without sections any non-empty key is stored whole.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/PropertiesFile.h"

using kelo::templates::platform::PropertiesFile;
using Names = std::set<std::string>;

TEST(PropertiesFileTest, CaseSensitiveStoreKeepsKeysAsGiven) {
    // Built the way the applet object builds its store.
    PropertiesFile store(true, false);
    // Case sensitivity is switched on after construction; without this call the same construction
    // folds case, as the next test shows.
    store.setCaseSensitive(true);
    EXPECT_TRUE(store.setProperty("none::Device1_Process0_Buffer_0_XLength", "On"));
    EXPECT_EQ(Names{"Device1_Process0_Buffer_0_XLength"}, store.getSectionPropertyNames("none"));
    // Section lookups match case too, so "NONE" is another, empty section.
    EXPECT_EQ(Names{}, store.getSectionPropertyNames("NONE"));
    EXPECT_EQ("On", store.getProperty("none::Device1_Process0_Buffer_0_XLength"));
    // A differently cased key misses and reads as the empty string.
    EXPECT_EQ("", store.getProperty("none::device1_process0_buffer_0_xlength"));
}

TEST(PropertiesFileTest, FoldingStoreUpperCasesKeysAndSectionQueries) {
    PropertiesFile store(true, false);
    EXPECT_TRUE(store.setProperty("none::Device1_Process0_Buffer_0_XLength", "On"));
    for (const char* section : {"none", "NONE", "NoNe"})
        EXPECT_EQ(Names{"DEVICE1_PROCESS0_BUFFER_0_XLENGTH"}, store.getSectionPropertyNames(section)) << section;
    EXPECT_EQ("On", store.getProperty("none::device1_process0_buffer_0_xlength"));
    EXPECT_EQ("On", store.getProperty("NONE::DEVICE1_PROCESS0_BUFFER_0_XLENGTH"));
}

TEST(PropertiesFileTest, SectionedKeysNeedANonEmptySectionAndName) {
    PropertiesFile store(true, true);
    // Each key here is refused and nothing is stored under it: no "::" at all, an empty section,
    // an empty name, or a single colon.
    for (const char* key : {"", "XLength", "::XLength", "none::", "none:XLength"}) {
        EXPECT_FALSE(store.setProperty(key, "On")) << key;
        EXPECT_EQ("", store.getProperty(key)) << key;
    }
    EXPECT_EQ(Names{}, store.getSectionPropertyNames(""));
    // Only the first "::" separates.
    EXPECT_TRUE(store.setProperty("a::b::c", "1"));
    EXPECT_EQ(Names{"b::c"}, store.getSectionPropertyNames("a"));
    // The rest of the key belongs to the name, so "a::b" names no section.
    EXPECT_EQ(Names{}, store.getSectionPropertyNames("a::b"));
}

TEST(PropertiesFileTest, ValuesReplaceAndSectionsListOnlyTheirOwnNames) {
    PropertiesFile store(true, true);
    EXPECT_TRUE(store.setProperty("none::X", "1"));
    // A second set of the same key replaces the value, and the name is listed only once.
    EXPECT_TRUE(store.setProperty("none::X", "2"));
    EXPECT_TRUE(store.setProperty("none::A", "3"));
    EXPECT_TRUE(store.setProperty("nonex::B", "4"));
    EXPECT_TRUE(store.setProperty("non::C", "5"));
    EXPECT_EQ("2", store.getProperty("none::X"));
    // Sections whose names merely share a prefix ("non", "nonex") are not listed under "none".
    EXPECT_EQ((Names{"A", "X"}), store.getSectionPropertyNames("none"));
    EXPECT_EQ("", store.getProperty("none::never"));
}

TEST(PropertiesFileTest, WithoutSectionsAnyKeyIsStoredAndNoSectionIsListed) {
    PropertiesFile store(false, false);
    EXPECT_TRUE(store.setProperty("XLength", "7"));
    // Without sections, "::" is just part of the key.
    EXPECT_TRUE(store.setProperty("none::y", "8"));
    EXPECT_FALSE(store.setProperty("", "9"));
    // Lookup ignores case in this store as well.
    EXPECT_EQ("7", store.getProperty("xlength"));
    EXPECT_EQ("8", store.getProperty("NONE::Y"));
    // Storing "none::y" made no section, so nothing is listed.
    EXPECT_EQ(Names{}, store.getSectionPropertyNames("none"));
}
