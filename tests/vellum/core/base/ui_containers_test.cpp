/*
 * Tests the pointer array, the string map and the geometry wrappers. P turns small integers into
 * distinct pointer values that are only compared, never dereferenced. Items and Keys read contents
 * back in index order, so one test can check growth, bounds handling, copy ownership, the hash
 * formula, the order of iteration across buckets and chains, move-to-front lookups and single-pass
 * removal. The geometry test checks that the wrappers pass where Win32 structures are expected.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vellum/core/base/ui_geometry.h"
#include "vellum/core/base/ui_ptr_array.h"
#include "vellum/core/base/ui_string_map.h"

using Vellum::CUIPtrArray;
using Vellum::CUIRect;
using Vellum::CUIStringMap;

namespace {

void* P(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }

std::vector<intptr_t> Items(const CUIPtrArray& array) {
  std::vector<intptr_t> items;
  for (int i = 0; i < array.GetSize(); ++i) items.push_back(reinterpret_cast<intptr_t>(array[i]));
  return items;
}

std::vector<std::wstring> Keys(const CUIStringMap& map) {
  std::vector<std::wstring> keys;
  // Stops at the first null from GetAt, so it relies on GetAt returning null one past the last
  // key, as checked with GetAt(3) on a three-key map.
  for (int i = 0; map.GetAt(i) != nullptr; ++i) keys.push_back(map[i]);
  return keys;
}

}  // namespace

TEST(UIPtrArray, GrowsToElevenThenDoublesKeepingOneEntryFree) {
  CUIPtrArray array;
  EXPECT_EQ(0, array.GetCapacity());
  std::vector<int> capacities;
  // With one entry always kept free, 45 adds grow the array on the 11th, 22nd and 44th add, ending
  // at capacity 88.
  for (int i = 1; i <= 45; ++i) {
    ASSERT_TRUE(array.Add(P(i)));
    if (capacities.empty() || capacities.back() != array.GetCapacity()) capacities.push_back(array.GetCapacity());
  }
  EXPECT_EQ((std::vector<int>{11, 22, 44, 88}), capacities);
  EXPECT_EQ(45, array.GetSize());
  EXPECT_EQ(P(45), array.GetAt(44));

  // With capacity 5, growth comes on the fifth Add, not the sixth, because the size may only reach
  // capacity − 1.
  CUIPtrArray preallocated(5);
  EXPECT_EQ(5, preallocated.GetCapacity());
  for (int i = 0; i < 4; ++i) preallocated.Add(P(i));
  EXPECT_EQ(5, preallocated.GetCapacity());
  preallocated.Add(P(4));
  EXPECT_EQ(10, preallocated.GetCapacity());
}

TEST(UIPtrArray, IndexedOperationsReportOutOfRange) {
  CUIPtrArray array;
  EXPECT_TRUE(array.IsEmpty());
  EXPECT_TRUE(array.InsertAt(0, P(2)));  // index equal to the size appends
  EXPECT_TRUE(array.InsertAt(0, P(1)));
  // On a size-2 array, index 2 appends 4; the next insert at 2 shifts 4 right to give 1, 2, 3, 4.
  EXPECT_TRUE(array.InsertAt(2, P(4)));
  EXPECT_TRUE(array.InsertAt(2, P(3)));
  EXPECT_FALSE(array.InsertAt(5, P(9)));  // size + 1
  EXPECT_FALSE(array.InsertAt(-1, P(9)));
  EXPECT_EQ((std::vector<intptr_t>{1, 2, 3, 4}), Items(array));

  EXPECT_EQ(2, array.Find(P(3)));
  EXPECT_EQ(-1, array.Find(P(7)));
  // Out-of-range reads return null instead of failing.
  EXPECT_EQ(nullptr, array.GetAt(4));
  EXPECT_EQ(nullptr, array.GetAt(-1));
  EXPECT_TRUE(array.SetAt(3, P(5)));
  EXPECT_FALSE(array.SetAt(4, P(5)));
  EXPECT_FALSE(array.Remove(4));
  EXPECT_FALSE(array.Remove(-1));
  // Removing index 1 drops 2 and shifts the rest left; removing index 2 afterwards drops the last
  // entry.
  EXPECT_TRUE(array.Remove(1));
  EXPECT_EQ((std::vector<intptr_t>{1, 3, 5}), Items(array));
  EXPECT_TRUE(array.Remove(2));
  EXPECT_EQ((std::vector<intptr_t>{1, 3}), Items(array));

  // Resize sets the capacity to exactly the new size, and the added slot reads as null. Empty
  // frees back to capacity 0.
  array.Resize(3);
  EXPECT_EQ(3, array.GetSize());
  EXPECT_EQ(3, array.GetCapacity());
  EXPECT_EQ(nullptr, array.GetAt(2));
  array.Empty();
  EXPECT_EQ(0, array.GetSize());
  EXPECT_EQ(0, array.GetCapacity());
}

TEST(UIPtrArray, CopiesOwnTheirBlocks) {
  // Held in a unique_ptr so its block can be freed while the copies are still in use. The SetAt
  // after copying must not reach the copies.
  auto original = std::make_unique<CUIPtrArray>();
  for (int i = 0; i < 30; ++i) original->Add(P(i));
  CUIPtrArray copy(*original);
  CUIPtrArray assigned;
  assigned.Add(P(99));
  // Assignment replaces the earlier P(99) entry rather than appending to it.
  assigned = *original;
  original->SetAt(0, P(-1));
  original.reset();  // frees the original block; the copies must still be intact
  EXPECT_EQ(30, copy.GetSize());
  EXPECT_EQ(P(0), copy[0]);
  EXPECT_EQ(P(29), copy[29]);
  EXPECT_EQ(30, assigned.GetSize());
  EXPECT_EQ(P(0), assigned[0]);
  // Self-assignment must keep all 30 entries.
  assigned = assigned;
  EXPECT_EQ(30, assigned.GetSize());
}

TEST(UIStringMap, HashRunsFromTheLastCharacterToTheFirst) {
  EXPECT_EQ(0u, Vellum::UIStringHash(L""));
  // Characters are folded from the last one: h = 98 for "b", then 98 × 33 + 97 for "a".
  EXPECT_EQ(98u * 33 + 97, Vellum::UIStringHash(L"ab"));
  // Wraps around in 32 bits: 7 characters of 0xFFFF overflow the product.
  unsigned long long h = 0;
  // Mirrors the hash with a 32-bit mask; all seven characters are equal, so the direction does not
  // matter here.
  for (int i = 0; i < 7; ++i) h = (h * 33 + 0xFFFF) & 0xFFFFFFFFull;
  EXPECT_EQ(static_cast<unsigned int>(h), Vellum::UIStringHash(L"\xFFFF\xFFFF\xFFFF\xFFFF\xFFFF\xFFFF\xFFFF"));
}

TEST(UIStringMap, KeepsUniqueKeysAndHandsBackReplacedData) {
  // The bucket count is not the requested number: 5 gives 16, and the default constructor gives
  // 83.
  CUIStringMap map(5);
  EXPECT_EQ(16, map.GetBucketCount());
  EXPECT_EQ(83, CUIStringMap().GetBucketCount());
  int a = 1, b = 2, c = 3;
  EXPECT_EQ(nullptr, map.Find(L"a"));
  EXPECT_TRUE(map.Insert(L"a", &a));
  // Insert refuses a duplicate key and keeps the old data. Set replaces the data and returns the
  // previous value, or null for a new key.
  EXPECT_FALSE(map.Insert(L"a", &b));
  EXPECT_EQ(&a, map.Find(L"a"));
  EXPECT_EQ(nullptr, map.Find(L"A"));  // case-sensitive
  EXPECT_EQ(&a, map.Set(L"a", &b));
  EXPECT_EQ(&b, map.Find(L"a"));
  EXPECT_EQ(nullptr, map.Set(L"c", &c));
  EXPECT_EQ(2, map.GetSize());
  EXPECT_TRUE(map.Remove(L"a"));
  EXPECT_FALSE(map.Remove(L"a"));
  EXPECT_EQ(1, map.GetSize());
  EXPECT_EQ(nullptr, map.Find(L"a"));
  // RemoveAll drops every entry but keeps the 16 buckets.
  map.RemoveAll();
  EXPECT_EQ(0, map.GetSize());
  EXPECT_EQ(16, map.GetBucketCount());

  map.Resize(0);  // a map without buckets refuses everything
  EXPECT_FALSE(map.Insert(L"a", &a));
  // Without buckets, Set stores nothing and hands back the data it was given.
  EXPECT_EQ(&c, map.Set(L"a", &c));
  EXPECT_EQ(nullptr, map.Find(L"a"));
  EXPECT_FALSE(map.Remove(L"a"));
  EXPECT_EQ(nullptr, map.GetAt(0));
  EXPECT_EQ(0, map.GetSize());
}

TEST(UIStringMap, IteratesBucketsBackwardsAndMovesOptimizedHitsToTheFront) {
  // With 16 buckets a one-character key lands in bucket code % 16: "a" and "q" share bucket 1,
  // "b" is alone in bucket 2.
  CUIStringMap map(16);
  map.Insert(L"a", P(1));
  map.Insert(L"q", P(2));
  map.Insert(L"b", P(3));
  // Bucket 2 is visited before bucket 1. Within bucket 1, the later-inserted "q" comes before "a".
  EXPECT_EQ((std::vector<std::wstring>{L"b", L"q", L"a"}), Keys(map));
  EXPECT_EQ(nullptr, map.GetAt(3));
  EXPECT_EQ(P(1), map.Find(L"a", false));
  EXPECT_EQ((std::vector<std::wstring>{L"b", L"q", L"a"}), Keys(map));
  // Only an optimized hit moves "a" to the head of its chain.
  EXPECT_EQ(P(1), map.Find(L"a", true));
  EXPECT_EQ((std::vector<std::wstring>{L"b", L"a", L"q"}), Keys(map));
  // The chain stays intact in both directions after the move.
  EXPECT_TRUE(map.Remove(L"q"));
  EXPECT_EQ((std::vector<std::wstring>{L"b", L"a"}), Keys(map));
  EXPECT_EQ(P(1), map.Find(L"a"));
}

TEST(UIStringMap, RemoveWhereUnlinksHeadsMiddlesAndLonersInOnePass) {
  // "a", "q" and "A" share bucket 1 (chain A, q, a); "b" and "c" are alone in 2 and 3.
  CUIStringMap map(16);
  const wchar_t* keys[] = {L"a", L"q", L"A", L"b", L"c"};
  for (int i = 0; i < 5; ++i) map.Insert(keys[i], P(i));
  // One pass removes "A" from the head of its chain, "q" from the middle and "b", which is alone
  // in its bucket.
  const int removed = map.RemoveWhere([](const wchar_t* key, void*) {
    return key[0] == L'q' || key[0] == L'A' || key[0] == L'b';
  });
  EXPECT_EQ(3, removed);
  EXPECT_EQ(2, map.GetSize());
  EXPECT_EQ((std::vector<std::wstring>{L"c", L"a"}), Keys(map));
  EXPECT_EQ(nullptr, map.Find(L"q"));
  // The surviving chains are linked both ways: a move to the front and a removal still work.
  map.Insert(L"Q", P(7));
  EXPECT_EQ(P(0), map.Find(L"a", true));
  EXPECT_EQ((std::vector<std::wstring>{L"c", L"a", L"Q"}), Keys(map));
  EXPECT_TRUE(map.Remove(L"Q"));
  // A predicate that never matches removes nothing and returns 0.
  EXPECT_EQ(0, map.RemoveWhere([](const wchar_t*, void*) { return false; }));
  EXPECT_EQ((std::vector<std::wstring>{L"c", L"a"}), Keys(map));
}

TEST(UIStringMap, CopiesOwnTheirNodesAndKeepTheOrder) {
  auto original = std::make_unique<CUIStringMap>(16);
  // The long key checks that copies keep their own key text after the original map is freed.
  const wchar_t* keys[] = {L"a", L"q", L"b", L"long key that lives on the heap: 0123456789012345678901234567890"};
  for (int i = 0; i < 4; ++i) original->Insert(keys[i], P(i));
  const std::vector<std::wstring> order = Keys(*original);
  CUIStringMap copy(*original);
  CUIStringMap assigned(16);
  assigned.Insert(L"x", P(9));
  // Assignment discards the target's own "x" entry.
  assigned = *original;
  original.reset();
  EXPECT_EQ(order, Keys(copy));
  EXPECT_EQ(order, Keys(assigned));
  EXPECT_EQ(P(3), copy.Find(keys[3]));
  EXPECT_EQ(nullptr, assigned.Find(L"x"));
}

TEST(UIGeometry, RectanglesWorkAsWin32Rectangles) {
  CUIRect r(10, 20, 110, 70);
  EXPECT_EQ(100, r.GetWidth());
  EXPECT_EQ(50, r.GetHeight());
  RECT other = {50, 0, 200, 40};
  RECT both;
  // CUIRect converts to a RECT pointer for the Win32 call.
  ASSERT_TRUE(IntersectRect(&both, &r, &other));  // passes where a RECT is expected
  EXPECT_EQ(CUIRect(50, 20, 110, 40).left, both.left);
  EXPECT_EQ(40, both.bottom);

  CUIRect joined = r;
  joined.Join(CUIRect());  // an empty rectangle at the origin still stretches the result
  EXPECT_EQ(0, joined.left);
  EXPECT_EQ(0, joined.top);
  EXPECT_EQ(110, joined.right);

  CUIRect moved = r;
  // Offset moves all four edges; ResetOffset then moves the rectangle to the origin, keeping its
  // 100 × 50 extent.
  moved.Offset(-5, 5);
  EXPECT_EQ(5, moved.left);
  EXPECT_EQ(75, moved.bottom);
  moved.ResetOffset();
  EXPECT_EQ(0, moved.left);
  EXPECT_EQ(0, moved.top);
  EXPECT_EQ(100, moved.right);
  EXPECT_EQ(50, moved.bottom);
  // Deflate pulls each side in by the given amount: 10 horizontally and 5 vertically.
  moved.Deflate(10, 5);
  EXPECT_EQ(10, moved.left);
  EXPECT_EQ(5, moved.top);
  EXPECT_EQ(90, moved.right);
  EXPECT_EQ(45, moved.bottom);

  POINT pt = {3, 4};
  // CUIPoint is built from a POINT, and CUISize binds directly to a SIZE reference.
  Vellum::CUIPoint point(pt);
  EXPECT_EQ(4, point.y);
  Vellum::CUISize size(7, 8);
  SIZE& as_size = size;
  EXPECT_EQ(8, as_size.cy);
}
