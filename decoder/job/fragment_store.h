// The fragments of split messages (message/partial, RFC 2046 5.2.2),
// gathered across one job: their bytes in one unnamed scratch file in the
// temporary directory (never the output directory, never memory), their
// places in it by id and number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/appstate.h"

// More fragments of one id, or more ids in a job, are said and passed over.
inline constexpr std::uint32_t kFragmentsPerId = 10000;
inline constexpr std::size_t kIdsPerJob = 1000;

// A fragment's body bytes in the store.
struct StoredFragment {
  std::uint64_t at = 0;
  std::uint64_t length = 0;
};

// The fragments of one id met so far.
struct FragmentSet {
  std::string id;
  // Given by some fragment (the RFC asks it of the last only); 0 until then.
  std::uint32_t total = 0;
  std::map<std::uint32_t, StoredFragment> numbers;  // the first of a number kept
  // Fragment 1's enclosing header: the fields the joined message takes
  // from it (all but Content-*, Subject, Message-ID, Encrypted and
  // MIME-Version), each line with its LF.
  std::string enclosingFields;
  bool joined = false;     // decoded: its later fragments are passed over
  bool overLimit = false;  // a fragment beyond kFragmentsPerId was said
};

struct FragmentStore {
  Stream* store = nullptr;  // opened at the job's first fragment
  std::uint64_t size = 0;
  std::vector<FragmentSet> sets;
  bool idsOverSaid = false;  // an id beyond kIdsPerJob was said
};

// A header field line (its name, then ':') of the fields RFC 2046 moves
// from a split message's enclosed header into the joined one, and leaves
// out of fragment 1's enclosing header: Content-*, Subject, Message-ID,
// Encrypted, MIME-Version, in any letter case.
bool EnclosedFieldTaken(const std::string& line);
// The job's fragments are dropped with their store.
void CloseFragmentStore(FragmentStore& fragments);
// Every fragment 1..total of `set` is in: the joined message (RFC 2046's
// header merge, then the fragments' bytes in order) in a scratch stream
// ready for reading; null with *error when it could not be made.
Stream* JoinFragments(FragmentStore& fragments, const FragmentSet& set, int* error);
