/*
 * Checks the framework's array classes through one growing and shrinking sequence each, so that an
 * expected value depends on the steps before it. Strings and numbers are inserted, removed and
 * grown past the end, and the gaps that growth leaves must read as empty or zero. Death tests then
 * confirm that an index or count beyond the array ends the process.
 */
#include <afx.h>

#include <gtest/gtest.h>

namespace {

TEST(CStringArray, AddsInsertsAndRemovesLikeTheFrameworkArray)
{
    CStringArray paths;
    EXPECT_TRUE(paths.IsEmpty());
    EXPECT_EQ(paths.Add("E:\\a.qvd"), 0);
    EXPECT_EQ(paths.Add(CString("E:\\c.qvd")), 1);
    paths.InsertAt(1, "E:\\b.qvd");
    ASSERT_EQ(paths.GetSize(), 3);
    EXPECT_STREQ(paths[1], "E:\\b.qvd");
    EXPECT_STREQ(paths.GetAt(2), "E:\\c.qvd");
    EXPECT_EQ(paths.GetUpperBound(), 2);

    paths.SetAt(0, "F:\\z.qvd");
    paths[2] += "2";
    EXPECT_STREQ(paths[0], "F:\\z.qvd");
    EXPECT_STREQ(paths[2], "E:\\c.qvd2");

    paths.RemoveAt(0);
    EXPECT_EQ(paths.GetSize(), 2);
    EXPECT_STREQ(paths[0], "E:\\b.qvd");
    // Inserting past the end grows the array: b and c2 stay at 0 and 1, 2 and 3 become empty
    // strings, and the tail lands at 4.
    paths.InsertAt(4, "tail");
    EXPECT_EQ(paths.GetSize(), 5);
    EXPECT_TRUE(paths[2].IsEmpty());
    paths.RemoveAt(1, 3);
    EXPECT_EQ(paths.GetSize(), 2);
    EXPECT_STREQ(paths[1], "tail");

    CStringArray copy;
    copy.Copy(paths);
    // The copy now holds b, tail, b, tail, and must keep them when the source is emptied.
    copy.Append(paths);
    EXPECT_EQ(copy.GetSize(), 4);
    paths.RemoveAll();
    EXPECT_EQ(paths.GetSize(), 0);
    EXPECT_STREQ(copy[3], "tail");
}

TEST(CDWordArray, KeepsNumbersBesideAParallelArray)
{
    CDWordArray numbers;
    for (DWORD n = 0; n < 5; ++n)
        numbers.Add(n * 10);
    numbers.RemoveAt(2);
    // After 20 is removed the array is 0, 10, 30, 40; two sevens go in front of it.
    numbers.InsertAt(0, 7, 2);
    ASSERT_EQ(numbers.GetSize(), 6);
    const DWORD expected[] = {7, 7, 0, 10, 30, 40};
    for (INT_PTR i = 0; i < numbers.GetSize(); ++i)
        EXPECT_EQ(numbers[i], expected[i]) << i;
    // Setting index 8 of six elements makes nine, with 6 and 7 filled with zero.
    numbers.SetAtGrow(8, 1);
    EXPECT_EQ(numbers.GetSize(), 9);
    EXPECT_EQ(numbers[7], 0u);

    CByteArray bytes;
    bytes.SetSize(3);
    bytes[1] = 0xAB;
    EXPECT_EQ(bytes.GetData()[1], 0xAB);
    CPtrArray pointers;
    pointers.Add(&bytes);
    EXPECT_EQ(pointers[0], &bytes);
}

TEST(CDWordArrayDeathTest, IndexOutsideTheArrayStopsTheProgram)
{
    CDWordArray numbers;
    numbers.Add(1);
    EXPECT_DEATH(numbers.GetAt(1), "outside");
    // The start is valid here, but two elements from 0 run past the single one held.
    EXPECT_DEATH(numbers.RemoveAt(0, 2), "outside");
    EXPECT_DEATH(numbers.SetAt(-1, 0), "outside");
}

} // namespace
