// The fragments of split messages met by the job (message/partial parts, or
// whole mails of that type): each kept in the job's store until its id is
// complete, when the joined message is decoded as a mail of its own; at the
// job's end the ids still missing fragments are said.
#include <string>

#include "core/helpers.h"
#include "decoder/job/outcomes.h"
#include "decoder/job/part_writes.h"
#include "resources/resource_ids.h"

namespace {

// An enclosing header kept beyond this is a hostile one's: the rest of it
// is dropped.
constexpr std::size_t kEnclosingLimit = std::size_t{64} << 10;

// The set of `id`, made when new; null when the job holds as many ids as it
// may (said once).
FragmentSet* SetOf(FragmentStore& fragments, const std::string& id) {
  for (FragmentSet& set : fragments.sets)
    if (set.id == id) return &set;
  if (fragments.sets.size() >= kIdsPerJob) {
    if (!fragments.idsOverSaid) RecordWarning(IDS_FRAGMENTS_OVER, id.c_str());
    fragments.idsOverSaid = true;
    return nullptr;
  }
  fragments.sets.push_back(FragmentSet{});
  fragments.sets.back().id = id;
  return &fragments.sets.back();
}

// Fragment 1's enclosing header, read again from its first field line to
// its empty line; the reader is back at the body after. The fields the
// joined message takes from it, with their folded lines.
std::string EnclosingFields(BodyReader& r, const ReaderMark& blockStart) {
  ReaderMark body = MarkPlace(r);
  bool lastLineEmpty = r.lastLineEmpty;
  ReturnTo(r, blockStart);
  std::string kept;
  bool keeping = false;
  std::string line;
  while (MarkPlace(r).at < body.at && ReadInputLine(r, line) && !line.empty()) {
    if (!IsContinuation(line)) keeping = IsHeaderField(line) && !EnclosedFieldTaken(line);
    if (keeping && kept.size() + line.size() < kEnclosingLimit) kept += line + "\n";
  }
  ReturnTo(r, body);
  r.lastLineEmpty = lastLineEmpty;
  return kept;
}

// The fragment is not kept: its body is read through to reach what follows.
void PassOverFragment(DecodeStep& step) {
  Sink nothing = NothingSink();
  DecodeFoundBody(nothing);
  if (ReaderFailed(decodeInput.reader)) return ReadFailed(step);
  FinishAtInputEnd(step);
}

// Every fragment 1..total of the set is in.
bool Complete(const FragmentSet& set) {
  if (set.total == 0 || set.numbers.size() < set.total) return false;
  auto last = set.numbers.find(set.total);
  return last != set.numbers.end() && std::distance(set.numbers.begin(), last) + 1 == set.total;
}

// "2, 4-6 of 7", or with no total known "2, 4-6 and the last (after 7)".
std::string MissingNumbers(const FragmentSet& set) {
  std::uint32_t end = set.total;
  if (end == 0) end = set.numbers.empty() ? 0 : set.numbers.rbegin()->first;
  std::string text;
  for (std::uint32_t n = 1; n <= end; ++n) {
    if (set.numbers.count(n) != 0) continue;
    std::uint32_t last = n;
    while (last < end && set.numbers.count(last + 1) == 0) ++last;
    if (!text.empty()) text += ", ";
    text += std::to_string(n);
    // Appended piece by piece: GCC 12 sees a false overlap in a literal
    // plus a temporary string (-Wrestrict).
    if (last > n) text.append("-").append(std::to_string(last));
    n = last;
  }
  if (set.total != 0) return text.append(" of ").append(std::to_string(set.total));
  if (!text.empty()) text.append(" and ");
  return text.append("the last (after ").append(std::to_string(end)).append(")");
}

}  // namespace

void KeepFragment(DecodeStep& step) {
  const FoundPart& part = decodeInput.part;
  FragmentStore& fragments = decodeJob.fragments;
  // A fragment counts as the input's data, kept or not: no "No Data to
  // Decode" for a mail that holds one.
  appState.partEnded = 1;
  FragmentSet* set = SetOf(fragments, part.partialId);
  std::uint32_t number = part.partialNumber;
  if (set == nullptr || set->joined) return PassOverFragment(step);
  if (number > kFragmentsPerId || part.partialTotal > kFragmentsPerId) {
    if (!set->overLimit) RecordWarning(IDS_FRAGMENTS_OVER, set->id.c_str());
    set->overLimit = true;
    return PassOverFragment(step);
  }
  if (set->total == 0) set->total = part.partialTotal;
  // Not a number, one beyond the total, or one already in (the first kept).
  if (number == 0 || (set->total != 0 && number > set->total) || set->numbers.count(number) != 0)
    return PassOverFragment(step);
  int error = 0;
  if (fragments.store == nullptr && (fragments.store = platform::StreamOpenScratch(&error)) == nullptr) {
    RecordOutcome(IDS_CANT_WRITE_OUTPUT, InputShownAs(appState.currentFile), error);
    return PassOverFragment(step);
  }
  if (number == 1) set->enclosingFields = EnclosingFields(decodeInput.reader, part.blockStart);
  Sink sink = StreamSink(fragments.store);
  DecodeFoundBody(sink);
  if (ReaderFailed(decodeInput.reader)) return ReadFailed(step);
  if (platform::StreamFailed(fragments.store)) {
    // The store cannot take more: this job keeps no further fragment.
    RecordOutcome(IDS_CANT_WRITE_OUTPUT, InputShownAs(appState.currentFile), platform::StreamError(fragments.store));
    platform::StreamDiscard(fragments.store);
    fragments.store = nullptr;
    fragments.size = 0;
    for (FragmentSet& other : fragments.sets) other.numbers.clear();
    return FinishAtInputEnd(step);
  }
  set->numbers[number] = StoredFragment{fragments.size, sink.count};
  fragments.size += sink.count;
  // Those kept before the total was known and beyond it are not the id's.
  if (set->total != 0)
    while (!set->numbers.empty() && set->numbers.rbegin()->first > set->total)
      set->numbers.erase(std::prev(set->numbers.end()));
  if (!Complete(*set)) return FinishAtInputEnd(step);
  set->joined = true;
  Stream* joined = JoinFragments(fragments, *set, &error);
  if (joined == nullptr) {
    RecordOutcome(IDS_CANT_WRITE_OUTPUT, InputShownAs(appState.currentFile), error);
    return FinishAtInputEnd(step);
  }
  DecodeNestedInput(step, joined);
}

bool FinishDecodeJob() {
  FragmentStore& fragments = decodeJob.fragments;
  bool met = !fragments.sets.empty();
  for (const FragmentSet& set : fragments.sets)
    if (!set.joined && !set.overLimit)
      RecordWarning(IDS_FRAGMENTS_MISSING, (set.id + ": " + MissingNumbers(set)).c_str());
  CloseFragmentStore(fragments);
  return met;
}
