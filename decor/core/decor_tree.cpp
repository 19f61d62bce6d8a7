// The decor tree: names and paths, attaching, renaming, detaching and removing children, the z
// order, the hand-down of stage and script context, and the walks over the children.

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "decor/core/decor.h"
#include "decor/core/decor_bound.h"
#include "decor/core/decor_path.h"
#include "script/values/script_errors.h"

namespace {

// Tree errors end the program with the internal error of this file id and the line of the check.
constexpr int kTreeFileId = 20036;
constexpr int kAddWildcardLine = 431;
constexpr int kAddParentMissingLine = 439;
constexpr int kAddNameTakenLine = 454;
constexpr int kAddIntermediateMissingLine = 488;
constexpr int kAddTooDeepLine = 462;
constexpr int kRenameSingleLine = 984;
constexpr int kRenameBranchLine = 998;
constexpr int kNotAChildLine = 1049;
constexpr int kTransformWildcardLine = 1208;
constexpr int kTransformMissingLine = 1218;
constexpr int kPositionWildcardLine = 1275;
constexpr int kPositionMissingLine = 1285;

// The deepest level a decor may lie at below the top of its tree. Decors live on the main thread
// only.
size_t g_decorDepthBound = kMaxDecorDepth;

// The levels of decor's subtree below it: 0 without children. The walk keeps what it has still
// to visit in a list of its own, not on the stack.
size_t SubtreeHeight(const CDecor& decor) {
  size_t height = 0;
  std::vector<std::pair<const CDecor*, size_t>> pending{{&decor, 0}};
  while (!pending.empty()) {
    const auto [visited, level] = pending.back();
    pending.pop_back();
    height = std::max(height, level);
    for (const auto& entry : visited->GetChildren()) pending.emplace_back(entry.second, level + 1);
  }
  return height;
}

// The decor the path leads to, one child per component; null when a name is missing.
CDecor* DescendantAt(CDecor* decor, std::string_view path) {
  std::string_view first;
  while (decor != nullptr && !path.empty()) {
    SplitDecorPath(path, first, path);
    decor = decor->GetChild(std::string(first));
  }
  return decor;
}

// The decors from decor down the path, decor first, each the named child of the one before.
// Fatal when a component holds a wildcard or names no child.
std::vector<CDecor*> RequiredChain(CDecor& decor, std::string_view path, int wildcardLine,
                                   int missingLine) {
  std::vector<CDecor*> chain{&decor};
  std::string_view first;
  while (!path.empty()) {
    SplitDecorPath(path, first, path);
    if (DecorNameHasWildcard(first)) RaiseScriptInternalError(kTreeFileId, wildcardLine);
    CDecor* child = chain.back()->GetChild(std::string(first));
    if (!child) RaiseScriptInternalError(kTreeFileId, missingLine);
    chain.push_back(child);
  }
  return chain;
}

}  // namespace

size_t SetDecorDepthBound(size_t bound) { return std::exchange(g_decorDepthBound, bound); }

// ---- Names and paths ----

CDecor* CDecor::GetChild(const std::string& name) const {
  auto found = m_children.find(name);
  return found == m_children.end() ? nullptr : found->second;
}

std::string CDecor::GetName() const {
  return m_parent ? m_parent->GetChildName(this) : std::string();
}

std::string CDecor::GetChildName(const CDecor* child) const {
  if (child->m_parent == this && child->m_nameInParent != nullptr) return *child->m_nameInParent;
  for (const auto& [name, decor] : m_children) {
    if (decor == child) return name;
  }
  RaiseScriptInternalError(kTreeFileId, kNotAChildLine);
}

std::string CDecor::GetFullPath() const {
  // The names from this decor up, joined from the top down.
  std::vector<std::string> names;
  for (const CDecor* decor = this; decor->m_parent != nullptr; decor = decor->m_parent)
    names.push_back(decor->GetName());
  std::string path;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (!path.empty()) path += '/';
    path += *name;
  }
  return path;
}

CDecor* CDecor::FindDescendant(const std::string& path) { return DescendantAt(this, path); }

CDecor* CDecor::FindByPath(const std::string& path) {
  CDecor* decor = this;
  std::string_view rest = path;
  std::string_view first;
  for (;;) {
    if (rest.empty()) return decor;
    SplitDecorPath(rest, first, rest);
    if (first == ".") return decor;
    if (first != ".." || decor->m_parent == nullptr) break;
    decor = decor->m_parent;
  }
  return DescendantAt(decor->GetChild(std::string(first)), rest);
}

void CDecor::ShowDescendant(const std::string& path) {
  if (CDecor* decor = FindDescendant(path)) decor->SetVisible(true, false);
}

bool CDecor::FindPathOf(const CDecor* target, std::string& out) const {
  for (const auto& [name, child] : m_children) {
    if (child == target) {
      out = name;
      return true;
    }
    std::string below;
    if (child->FindPathOf(target, below)) {
      out = name + "/" + below;
      return true;
    }
  }
  return false;
}

bool CDecor::IsDescendant(const CDecor* decor) const {
  for (const CDecor* child : ZOrder()) {
    if (child == decor || child->IsDescendant(decor)) return true;
  }
  return false;
}

void CDecor::GetPathTransform(const std::string& path, CTransform2D& out) {
  // The named decor's local transform, then each one above it applied after it.
  const std::vector<CDecor*> chain =
      RequiredChain(*this, path, kTransformWildcardLine, kTransformMissingLine);
  chain.back()->GetLocalTransform(out);
  for (size_t i = chain.size() - 1; i-- > 0;) {
    CTransform2D local;
    chain[i]->GetLocalTransform(local);
    local.Compose(out);
    out = local;
  }
}

void CDecor::GetPathPosition(const std::string& path, double& x, double& y) {
  // The named decor's position, mapped through the local transform of each decor above it.
  const std::vector<CDecor*> chain =
      RequiredChain(*this, path, kPositionWildcardLine, kPositionMissingLine);
  chain.back()->GetPosition(x, y);
  for (size_t i = chain.size() - 1; i-- > 0;) {
    CTransform2D local;
    chain[i]->GetLocalTransform(local);
    double p[2] = {x, y};
    local.TransformPoint(p);
    x = p[0];
    y = p[1];
  }
}

// ---- Attaching and removing ----

void CDecor::AddChild(const std::string& path, CDecor* child) {
  // Along the path, a component at a time, to the decor that takes the child.
  CDecor* parent = this;
  std::string_view rest = path;
  std::string_view first;
  for (;;) {
    SplitDecorPath(rest, first, rest);
    if (DecorNameHasWildcard(first)) RaiseScriptInternalError(kTreeFileId, kAddWildcardLine);
    if (first == "..") {
      if (!parent->m_parent) RaiseScriptInternalError(kTreeFileId, kAddParentMissingLine);
      parent = parent->m_parent;
      continue;
    }
    if (rest.empty()) break;
    parent = parent->GetChild(std::string(first));
    if (!parent) RaiseScriptInternalError(kTreeFileId, kAddIntermediateMissingLine);
  }
  // One search finds both whether the name is taken and where it goes.
  std::string name(first);
  const auto place = parent->m_children.lower_bound(name);
  if (place != parent->m_children.end() && place->first == name)
    RaiseScriptInternalError(kTreeFileId, kAddNameTakenLine);
  // The tree's walks in a frame go down it a level at a time: a tree deeper than the bound is
  // refused before it is made, with the child and the tree as they were.
  size_t depth = 1;
  for (const CDecor* above = parent; above->m_parent != nullptr; above = above->m_parent) ++depth;
  if (!child->m_children.empty()) depth += SubtreeHeight(*child);
  if (depth > g_decorDepthBound) {
    RaiseScriptError(kTreeFileId, kAddTooDeepLine,
                     "decors nested more than " + std::to_string(g_decorDepthBound) + " deep");
  }
  // The child's place, with the key's characters as they move into the map: charged before
  // anything changes.
  child->m_nameBytes.SetAccount(&DecorBytes());
  child->m_nameBytes.Hold(ChildPlaceBytes(name));
  child->m_spaceKind = parent->m_spaceKind;
  child->m_parent = parent;
  child->ForgetOpacityTree();
  if (child->m_changed) parent->NoteChange();
  if (child->m_ticking) parent->NoteTicking();
  if (child->m_drawShare) parent->NoteDrawShare();
  child->SetContext(parent->GetChildContext());
  child->SetStage(parent->m_stage);
  child->m_nameInParent = &parent->m_children.emplace_hint(place, std::move(name), child)->first;
  ++parent->m_childrenVersion;
  parent->InsertIntoZOrder(child);
}

void CDecor::RenameChild(const std::string& oldPath, const std::string& newPath) {
  std::string oldFirst, oldRest, newFirst, newRest;
  SplitDecorPath(oldPath, oldFirst, oldRest);
  SplitDecorPath(newPath, newFirst, newRest);
  if (!oldRest.empty()) {
    if (newFirst != oldFirst) RaiseScriptInternalError(kTreeFileId, kRenameBranchLine);
    if (CDecor* child = GetChild(oldFirst)) child->RenameChild(oldRest, newRest);
    return;
  }
  if (!newRest.empty()) RaiseScriptInternalError(kTreeFileId, kRenameSingleLine);
  auto found = m_children.find(oldFirst);
  if (found == m_children.end() || m_children.count(newFirst)) return;
  CDecor* child = found->second;
  // The new key, a copy of the name, takes at most what the name does.
  const size_t oldBytes = child->m_nameBytes.GetBytes();
  child->m_nameBytes.Hold(std::max(oldBytes, ChildPlaceBytes(newFirst)));
  SaveWalkNames();
  m_children.erase(found);
  child->m_nameInParent = &m_children.emplace(newFirst, child).first->first;
  child->m_nameBytes.Hold(ChildPlaceBytes(*child->m_nameInParent));
  ++m_childrenVersion;
}

void CDecor::RemoveChild(CDecor* child) {
  if (child->m_parent == this && child->m_nameInParent != nullptr) RemoveChildAt(child);
}

void CDecor::PutAside(CDecor* child) {
  child->m_awaitingPurge = true;
  m_removed.push_back(child);
  child->Stop();
  child->Suspend();
}

void CDecor::RemoveChildAt(CDecor* child) {
  // A child whose stop removes it again is put aside only once.
  if (child->m_awaitingPurge) return;
  TakeChildRects(child);
  PutAside(child);
  EraseFromZOrder(child);
  EraseFromChildren(child);
}

CDecor* CDecor::DetachByPath(const std::string& path) {
  CDecor* decor = FindDescendant(path);
  if (!decor || !decor->m_parent) return nullptr;
  CDecor* parent = decor->m_parent;
  parent->TakeChildRects(decor);
  decor->Suspend();
  decor->Unlink();
  decor->m_parent = nullptr;
  decor->ForgetOpacityTree();
  decor->ClearTreeLinks();
  parent->EraseFromZOrder(decor);
  parent->EraseFromChildren(decor);
  return decor;
}

void CDecor::ClearTreeLinks() {
  m_context = nullptr;
  m_stage = nullptr;
  for (CDecor* child : ZOrder()) child->ClearTreeLinks();
}

void CDecor::RemoveAllChildren() {
  if (m_children.empty()) return;
  CIntRect extra;
  const bool clipped = GetExtraDirtyRect(extra);
  if (clipped) MarkDirty();
  CTransform2D local;
  GetLocalTransform(local);
  // A child whose stop attaches a new sibling makes one more round.
  while (!m_children.empty()) {
    ForEachChildSafely([&](CDecor* child) {
      if (child->m_awaitingPurge) return;
      child->FlushDirtyRects(m_pendingRects, local, clipped ? &extra : nullptr);
      PutAside(child);
    });
    SaveWalkNames();
    // The z order holds the same children as the map: when every one of them is put aside, the
    // map is emptied at once instead of erased entry by entry.
    if (m_zGaps != 0) CloseZOrderGaps();
    const size_t before = m_zOrder.size();
    const size_t erased = std::erase_if(m_zOrder, [](CDecor* decor) {
      if (!decor->m_awaitingPurge) return false;
      decor->m_zPlace = kNoZPlace;
      return true;
    });
    if (erased != 0) RenumberZOrder(0);
    if (erased == before && before == m_children.size()) {
      for (const auto& entry : m_children) entry.second->ForgetNameInParent();
      m_children.clear();
    } else {
      std::erase_if(m_children, [](const auto& entry) {
        if (!entry.second->m_awaitingPurge) return false;
        entry.second->ForgetNameInParent();
        return true;
      });
    }
    ++m_childrenVersion;
  }
  if (!m_pendingRects.empty()) NoteChange();
}

void CDecor::PurgeRemovedChildren() {
  std::vector<CDecor*> removed;
  removed.swap(m_removed);
  for (CDecor* decor : removed) delete decor;
}

void CDecor::StopChildren() {
  ForEachChildSafely([](CDecor* child) { child->Stop(); });
}

void CDecor::EraseFromZOrder(CDecor* child) {
  // The child knows its place, so it leaves a gap there in constant time; a gap at the end goes
  // at once. The gaps are closed by the next reader, or when they make up half of the vector.
  size_t place = child->m_zPlace;
  if (place >= m_zOrder.size() || m_zOrder[place] != child) {
    // A decor that only knows its parent (one the ready state prepares) has no place.
    const auto found = std::find(m_zOrder.begin(), m_zOrder.end(), child);
    if (found == m_zOrder.end()) return;
    place = static_cast<size_t>(found - m_zOrder.begin());
  }
  child->m_zPlace = kNoZPlace;
  m_zOrder[place] = nullptr;
  ++m_zGaps;
  while (!m_zOrder.empty() && m_zOrder.back() == nullptr) {
    m_zOrder.pop_back();
    --m_zGaps;
  }
  if (m_zGaps * 2 > m_zOrder.size()) CloseZOrderGaps();
}

void CDecor::CloseZOrderGaps() const {
  std::erase(m_zOrder, nullptr);
  m_zGaps = 0;
  RenumberZOrder(0);
}

void CDecor::RenumberZOrder(size_t from) const {
  for (size_t i = from; i < m_zOrder.size(); ++i) m_zOrder[i]->m_zPlace = i;
}

void CDecor::EraseFromChildren(CDecor* child) {
  SaveWalkNames();
  if (child->m_nameInParent != nullptr) {
    const auto found = m_children.find(*child->m_nameInParent);
    if (found != m_children.end() && found->second == child) m_children.erase(found);
    child->ForgetNameInParent();
  }
  ++m_childrenVersion;
}

size_t CDecor::ChildPlaceBytes(const std::string& name) {
  // A node of the map holds its colour and three links before the entry itself.
  constexpr size_t kMapNodeBytes = 4 * sizeof(void*) + sizeof(decltype(m_children)::value_type);
  return kMapNodeBytes + StringHeapBytes(name) + sizeof(CDecor*) + sizeof(CChildEntry);
}

void CDecor::ForgetNameInParent() {
  m_nameInParent = nullptr;
  m_nameBytes.Hold(0);
}

const std::vector<CDecor::CChildEntry>& CDecor::GetChildList() {
  if (m_childListBuilt && m_childListVersion == m_childrenVersion) return m_childList;
  m_childList.clear();
  for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
    m_childList.push_back({it->second, it});
  m_childListVersion = m_childrenVersion;
  m_childListBuilt = true;
  return m_childList;
}

void CDecor::SaveWalkNames() {
  for (CChildWalk* walk = m_walks; walk != nullptr; walk = walk->outer) {
    if (!walk->armed || walk->nameSaved) continue;
    walk->nextName = walk->next->first;
    walk->nameSaved = true;
  }
}

// ---- Z order ----

void CDecor::InsertIntoZOrder(CDecor* child) {
  // The z order stays sorted by key, so the place behind every sibling of a lower or equal key
  // is found by halving. A child of the highest key so far goes to the end at once: creating
  // many siblings of one key reads only the last one (never a gap: gaps at the end are dropped).
  if (m_zOrder.empty() || m_zOrder.back()->m_orderKey <= child->m_orderKey) {
    child->m_zPlace = m_zOrder.size();
    m_zOrder.push_back(child);
    return;
  }
  if (m_zGaps != 0) CloseZOrderGaps();
  auto later =
      std::upper_bound(m_zOrder.begin(), m_zOrder.end(), child->m_orderKey,
                       [](int key, const CDecor* sibling) { return key < sibling->m_orderKey; });
  const size_t place = static_cast<size_t>(later - m_zOrder.begin());
  m_zOrder.insert(later, child);
  RenumberZOrder(place);
}

void CDecor::SetOrderKey(int key) {
  // A parent may hand its children a layer by their key (the sub-stage's front layer).
  if (key != m_orderKey) ForgetOpacityTree();
  if (!m_parent) {
    m_orderKey = key;
    return;
  }
  const std::vector<CDecor*>& siblings = m_parent->ZOrder();
  auto self = m_zPlace < siblings.size() && siblings[m_zPlace] == this
                  ? siblings.begin() + static_cast<std::ptrdiff_t>(m_zPlace)
                  : siblings.end();
  if (self == siblings.end()) {
    // A decor that only knows its parent (one the ready state prepares) has no place to leave.
    m_orderKey = key;
    return;
  }
  if (key == m_orderKey) {
    auto after = std::next(self);
    if (after == siblings.end() || (*after)->m_orderKey != key) return;
  }
  m_orderKey = key;
  m_parent->EraseFromZOrder(this);
  m_parent->TakeChildRects(this);
  m_parent->InsertIntoZOrder(this);
  InvalidateTree();
}

// ---- Hand-down ----

void CDecor::SetStage(CStage* stage) {
  m_stage = stage;
  ForEachChildSafely([stage](CDecor* child) { child->SetStage(stage); });
}

void CDecor::SetContext(CExecutionContext* context) {
  m_context = context;
  ForEachChildSafely([this](CDecor* child) { child->SetContext(GetChildContext()); });
}
