/*
 * Holds the answers prepared for the browse dialog in one process-wide queue, handed out oldest
 * first; taking from an empty queue gives nullopt instead of waiting.
 */
#include "browser/BrowseAnswers.h"

#include <deque>

namespace {
std::deque<TBrowseAnswer>& Queue() {
  static std::deque<TBrowseAnswer> Answers;
  return Answers;
}
}  // namespace

void QueueBrowseAnswer(TBrowseAnswer Answer) { Queue().push_back(std::move(Answer)); }
void ClearBrowseAnswers() { Queue().clear(); }
int PendingBrowseAnswers() { return static_cast<int>(Queue().size()); }

std::optional<TBrowseAnswer> TakeBrowseAnswer() {
  if (Queue().empty()) return std::nullopt;
  TBrowseAnswer Answer = std::move(Queue().front());
  Queue().pop_front();
  return Answer;
}
