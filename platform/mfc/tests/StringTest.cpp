/*
 * Pins down how CString behaves at its edges: positions and counts outside the text, null and
 * empty arguments, text written straight into its buffer, and arguments that point into the string
 * itself. Each test works on strings of its own, so the order of tests does not matter; within a
 * test, later checks often build on the text left by earlier ones.
 */
#include <afx.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CString, ExtractsPartsClampedToTheText)
{
    // The text has 14 characters, so Mid(14) starts exactly at its end and gives an empty string,
    // while Mid(10, 99) starts at the dot and is cut to the four that remain. Negative counts and
    // positions act as 0.
    const CString path("C:\\Vol\\box.qvd");
    EXPECT_STREQ(path.Left(2), "C:");
    EXPECT_STREQ(path.Left(99), "C:\\Vol\\box.qvd");
    EXPECT_STREQ(path.Left(-1), "");
    EXPECT_STREQ(path.Right(3), "qvd");
    EXPECT_STREQ(path.Right(99), "C:\\Vol\\box.qvd");
    EXPECT_STREQ(path.Right(0), "");
    EXPECT_STREQ(path.Mid(3), "Vol\\box.qvd");
    EXPECT_STREQ(path.Mid(3, 3), "Vol");
    EXPECT_STREQ(path.Mid(-5, 2), "C:");
    EXPECT_STREQ(path.Mid(14), "");
    EXPECT_STREQ(path.Mid(40, 2), "");
    EXPECT_STREQ(path.Mid(10, 99), ".qvd");
}

TEST(CString, FindsCharactersAndTexts)
{
    // Unescaped this is ten characters, with colons at 5 and 8. A start at 6 therefore finds the
    // second one, and a start at 9 finds none.
    const CString text("\\??\\E:\\a:b");
    EXPECT_EQ(text.Find(':'), 5);
    EXPECT_EQ(text.Find(':', 6), 8);
    EXPECT_EQ(text.Find(':', 9), -1);
    EXPECT_EQ(text.Find(':', 99), -1);
    EXPECT_EQ(text.Find("E:\\"), 4);
    EXPECT_EQ(text.Find("zz"), -1);
    EXPECT_EQ(text.ReverseFind('\\'), 6);
    EXPECT_EQ(text.ReverseFind('x'), -1);
    EXPECT_EQ(text.FindOneOf("ab"), 7);
    EXPECT_EQ(CString().Find('a'), -1);
}

TEST(CString, CaseChangesAndCaseFreeComparisonsKeepMultiByteCharacters)
{
    CString text("Größe.QVD");
    text.MakeLower();
    EXPECT_STREQ(text, "größe.qvd");
    text.MakeUpper();
    // Only the ASCII letters change. The bytes of ö and ß stay as they are, since changing them
    // one by one would break the characters.
    EXPECT_STREQ(text, "GRößE.QVD");

    EXPECT_EQ(CString("E:\\Box.QVD").CompareNoCase("e:\\box.qvd"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CString("abcd").CompareNoCase("ABC"), 0);
    EXPECT_EQ(CString("abc").Compare("abc"), 0);
    EXPECT_NE(CString("abc").Compare("ABC"), 0);
    EXPECT_EQ(CString("x").CollateNoCase("X"), 0);
    EXPECT_NE(CString("x").Collate("X"), 0);
}

TEST(CString, FormatsWithPrintfRulesAndAppends)
{
    CString text;
    text.Format("\\Device\\Harddisk%d\\Partition%d", 1, 2);
    EXPECT_STREQ(text, "\\Device\\Harddisk1\\Partition2");
    text.Format("%s|%5.2f|%08X|%c", "ab", 3.14159, 0xBEEFu, 'z');
    EXPECT_STREQ(text, "ab| 3.14|0000BEEF|z");
    text.AppendFormat("-%u", 7u);
    EXPECT_STREQ(text, "ab| 3.14|0000BEEF|z-7");

    CString longer;
    longer.Format("%s", std::string(5000, 'q').c_str());
    EXPECT_EQ(longer.GetLength(), 5000);

    CString self("loop");
    // Both arguments point into the string being written, so the result has to be complete before
    // the old text is given up.
    self.Format("%s%s", static_cast<LPCTSTR>(self), static_cast<LPCTSTR>(self));
    EXPECT_STREQ(self, "looploop");
}

TEST(CString, ConcatenatesAndCompares)
{
    CString text("E:");
    text += "\\";
    text += CString("dir");
    text += '\\';
    EXPECT_STREQ(text, "E:\\dir\\");
    EXPECT_TRUE(text + "x" == "E:\\dir\\x");
    EXPECT_TRUE("<" + text + '>' == CString("<E:\\dir\\>"));
    EXPECT_TRUE(text != "E:");
    EXPECT_TRUE(CString("a") < CString("b"));
    // A null pointer counts as empty text, so the length stays at the 7 characters of E:\dir\.
    text += static_cast<LPCTSTR>(nullptr);
    EXPECT_EQ(text.GetLength(), 7);
    EXPECT_TRUE(CString(static_cast<LPCTSTR>(nullptr)).IsEmpty());
    EXPECT_STREQ(CString('-', 3), "---");
    EXPECT_STREQ(CString("abcdef", 3), "abc");
}

TEST(CString, BufferTakesTextWrittenByCApiCalls)
{
    CString text("old");
    char *buffer = text.GetBuffer(MAX_PATH);
    std::strcpy(buffer, "C:\\WINDOWS\\system32");
    // Without an argument the length is found again from the terminator that strcpy wrote, here
    // 19.
    text.ReleaseBuffer();
    EXPECT_EQ(text.GetLength(), 19);
    EXPECT_STREQ(text, "C:\\WINDOWS\\system32");

    buffer = text.GetBuffer(0);
    buffer[2] = '/';
    // An explicit length cuts the text: the first five characters, with the changed slash, remain.
    text.ReleaseBuffer(5);
    EXPECT_STREQ(text, "C:/WI");

    std::memcpy(text.GetBufferSetLength(3), "xyz", 3);
    text.ReleaseBuffer(3);
    EXPECT_STREQ(text, "xyz");

    text.GetBuffer(10);
    // 99 is more than was asked for, so the length is held to the 10 characters requested.
    text.ReleaseBuffer(99);
    EXPECT_EQ(text.GetLength(), 10);
}

TEST(CString, ReplacesRemovesInsertsAndDeletes)
{
    CString text("a.b.c");
    EXPECT_EQ(text.Replace('.', '\\'), 2);
    EXPECT_STREQ(text, "a\\b\\c");
    EXPECT_EQ(text.Replace("\\", "\\\\"), 2);
    EXPECT_STREQ(text, "a\\\\b\\\\c");
    EXPECT_EQ(text.Replace("\\\\", ""), 2);
    EXPECT_STREQ(text, "abc");
    // An empty search text matches nowhere and replaces nothing.
    EXPECT_EQ(text.Replace("", "x"), 0);
    EXPECT_EQ(text.Remove('b'), 1);
    EXPECT_STREQ(text, "ac");
    EXPECT_EQ(text.Insert(1, 'b'), 3);
    EXPECT_EQ(text.Insert(99, "d"), 4);
    EXPECT_STREQ(text, "abcd");
    EXPECT_EQ(text.Delete(1, 2), 2);
    EXPECT_STREQ(text, "ad");
    EXPECT_EQ(text.Delete(1, 99), 1);
    // Insert and Delete return the new length. A position past the end deletes nothing, so the
    // length 1 comes back.
    EXPECT_EQ(text.Delete(5), 1);
    text.SetAt(0, 'Z');
    EXPECT_EQ(text.GetAt(0), 'Z');
    EXPECT_EQ(text[0], 'Z');
    text.Empty();
    EXPECT_TRUE(text.IsEmpty());
}

TEST(CString, TrimsSpacesOrTheGivenCharacters)
{
    EXPECT_STREQ(CString(" \t label \r\n").Trim(), "label");
    EXPECT_STREQ(CString("  x ").TrimLeft(), "x ");
    EXPECT_STREQ(CString("  x ").TrimRight(), "  x");
    EXPECT_STREQ(CString("\\\\a\\\\").TrimRight('\\'), "\\\\a");
    EXPECT_STREQ(CString("\\\\a\\\\").TrimLeft('\\'), "a\\\\");
    // The argument is a set of characters, not a word: x and y go from both ends in whatever order
    // they stand.
    EXPECT_STREQ(CString("xyaxy").Trim("xy"), "a");
    EXPECT_STREQ(CString("    ").Trim(), "");
    EXPECT_STREQ(CString("xxx").Trim('x'), "");
}

TEST(CStringDeathTest, IndexOutsideTheTextStopsTheProgram)
{
    CString text("ab");
    // The index equal to the length is already outside, so GetAt does not give out the terminator.
    EXPECT_DEATH(text.GetAt(2), "outside");
    EXPECT_DEATH(text.SetAt(-1, 'x'), "outside");
}

} // namespace
