// Components: ownership, names, state and free notifications.
#include "platform/classes/ClassesComponent.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_set>

#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace {

// Who asked to hear of whom: (a, b) when b asked to hear that a goes
// (a->FreeNotification(b)). Two components share one link, which may serve
// both directions (a button that shows a menu, and the menu that knows the
// button it was shown for): withdrawing one request keeps the link while
// the other stands, so that neither is left holding a freed component.
struct TAskedPair {
  const TComponent* Notifier;
  const TComponent* Receiver;
  bool operator==(const TAskedPair&) const = default;
};
struct TAskedPairHash {
  // The two pointers are mixed unevenly, so that (a, b) and (b, a), which are separate entries of
  // the table, do not share a hash merely because they hold the same pointers.
  size_t operator()(const TAskedPair& p) const noexcept {
    const size_t a = std::hash<const void*>()(p.Notifier);
    return a ^ (std::hash<const void*>()(p.Receiver) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};
using TAskedSet = std::unordered_set<TAskedPair, TAskedPairHash>;
std::mutex gAskedLock;
// The table is freed with the rest of the library's statics (a host that
// unloads the module must not keep it); a component freed later still
// than that, by another static's destructor, finds no table and has
// nothing to forget.
bool gAskedGone = false;
struct TAskedTable {
  TAskedSet Pairs;
  ~TAskedTable() { gAskedGone = true; }
};
// Callers hold gAskedLock. Returns nil once the table has been destroyed, and the flag is a plain
// bool outside the table so that it can still be read then.
TAskedSet* Asked() {
  static TAskedTable table;
  return gAskedGone ? nullptr : &table.Pairs;
}
// Erases both directions, since a dropped link leaves neither side's request standing. Takes the
// lock itself, so it must not be called with the lock held.
void ForgetAsked(const TComponent* a, const TComponent* b) {
  std::lock_guard lock(gAskedLock);
  if (TAskedSet* asked = Asked()) {
    asked->erase({a, b});
    asked->erase({b, a});
  }
}

constexpr char16_t SInvalidName[] = u"'%s' is not a valid component name";
constexpr char16_t SDuplicateName[] = u"A component named %s already exists";

// ASCII is settled by range tests; the Unicode category is only asked for from 0x80 on.
bool IsIdentStart(rtl::Char c) {
  if (c == u'_') return true;
  if (c < 0x80) return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
  switch (rtl::GetUnicodeCategory(c)) {
    case rtl::TUnicodeCategory::ucLowercaseLetter:
    case rtl::TUnicodeCategory::ucModifierLetter:
    case rtl::TUnicodeCategory::ucOtherLetter:
    case rtl::TUnicodeCategory::ucTitlecaseLetter:
    case rtl::TUnicodeCategory::ucUppercaseLetter:
      return true;
    default:
      return false;
  }
}

bool IsIdentPart(rtl::Char c) {
  if (c >= u'0' && c <= u'9') return true;
  return IsIdentStart(c) || (c >= 0x80 && rtl::IsDecimalDigit(c));
}

}  // namespace

String OperationName(TOperation operation) {
  return operation == opInsert ? String(u"opInsert") : String(u"opRemove");
}

// The empty name is no identifier here, although a component may have it; SetName therefore tests
// for it first. "Item2" passes, "2Item" fails on its first character.
bool IsValidIdent(StringView name) {
  if (name.empty() || !IsIdentStart(name.front())) return false;
  return std::all_of(name.begin() + 1, name.end(), IsIdentPart);
}

void InitializeClassesComponent() {
  rtl::RegisterPublishedClass<TComponent, TPersistent>()
      .Property(u"Name", &TComponent::Name, &TComponent::SetName)
      .Stored(false)
      .Property(u"Tag", &TComponent::Tag, &TComponent::SetTag)
      .Default(0);
}

void FinalizeClassesComponent() { rtl::UnregisterPublishedClass(typeid(TComponent)); }

// ---------------------------------------------------------------------------
// TComponentSet

void TComponentSet::Add(TComponent* c) {
  // The position stored is the slot in fItems, holes included, which is where the push_back below
  // lands. A repeated component fails the emplace and leaves both containers as they were.
  if (!fPositions.emplace(c, fItems.size()).second) return;
  fItems.push_back(c);
}

bool TComponentSet::Remove(const TComponent* c) {
  const auto it = fPositions.find(c);
  if (it == fPositions.end()) return false;
  // The slot is emptied rather than erased, so the positions of all later members stay right
  // without being rewritten.
  fItems[it->second] = nullptr;
  fPositions.erase(it);
  ++fHoles;
  // Keeps the last slot filled whenever the set has members, which Last relies on. Removing B from
  // [A, B, C] leaves [A, nil, C] with one hole; removing C then pops two slots and leaves [A] with
  // none.
  while (!fItems.empty() && !fItems.back()) {
    fItems.pop_back();
    --fHoles;
  }
  // Holes never outnumber the members for long.
  if (fHoles > 16 && fHoles * 2 > fItems.size()) Compact();
  return true;
}

TComponent* TComponentSet::At(size_t index) {
  // A slot number equals the member's position only when there are no holes. The index is not
  // checked here; TComponent::Components does that before it calls.
  Compact();
  return fItems[index];
}

size_t TComponentSet::IndexOf(const TComponent* c) {
  Compact();
  const auto it = fPositions.find(c);
  return it == fPositions.end() ? SIZE_MAX : it->second;
}

// IndexOf compacts first, so `from` and `index` count the same slots. Only members between the two
// places shift by one. Moving A to 2 in [A, B, C, D] slides B and C down and gives [B, C, A, D],
// and positions 0 to 2 are rewritten.
void TComponentSet::Move(const TComponent* c, size_t index) {
  const size_t from = IndexOf(c);
  if (from == SIZE_MAX || from == index) return;
  TComponent* moved = fItems[from];
  if (from < index) {
    std::move(fItems.begin() + std::ptrdiff_t(from) + 1, fItems.begin() + std::ptrdiff_t(index) + 1,
              fItems.begin() + std::ptrdiff_t(from));
  } else {
    // The ranges overlap with the target one slot to the right, so the copy has to run from the
    // end; a forward one would overwrite members not yet moved.
    std::move_backward(fItems.begin() + std::ptrdiff_t(index), fItems.begin() + std::ptrdiff_t(from),
                       fItems.begin() + std::ptrdiff_t(from) + 1);
  }
  fItems[index] = moved;
  for (size_t i = std::min(from, index); i <= std::max(from, index); ++i) fPositions[fItems[i]] = i;
}

void TComponentSet::Clear() {
  fItems.clear();
  fPositions.clear();
  fHoles = 0;
}

// Closes the holes in place and keeps the order. Positions are rewritten only for members that
// really shift, those behind the first hole.
void TComponentSet::Compact() {
  if (fHoles == 0) return;
  size_t to = 0;
  for (size_t i = 0; i < fItems.size(); ++i) {
    if (!fItems[i]) continue;
    if (to != i) {
      fItems[to] = fItems[i];
      fPositions[fItems[to]] = to;
    }
    ++to;
  }
  fItems.resize(to);
  fHoles = 0;
}

// ---------------------------------------------------------------------------
// The name index

size_t TComponent::TNameHash::operator()(StringView name) const noexcept {
  size_t h = 14695981039346656037ull;
  for (rtl::Char c : name) {
    // Must fold the same letters that TNameEqual ignores: names that compare equal have to hash
    // equal, or a look-up of "GRID1" would miss "Grid1".
    if (c >= u'a' && c <= u'z') c = rtl::Char(c - (u'a' - u'A'));
    h = (h ^ c) * 1099511628211ull;
  }
  return h;
}

bool TComponent::TNameEqual::operator()(StringView a, StringView b) const noexcept {
  return rtl::SameText(a, b);
}

void TComponent::IndexName(TComponent* component) {
  // The key is a view into the component's own fName, not a copy. The entry must therefore be gone
  // before that string is changed or freed. Unnamed components are not indexed, so any number of
  // them can share an owner.
  if (!component->fName.empty()) fNames.emplace(StringView(component->fName), component);
}

void TComponent::UnindexName(const TComponent* component) {
  if (component->fName.empty()) return;
  const auto it = fNames.find(StringView(component->fName));
  // The entry is erased only if it is this component's own, so that another component found under
  // the same name stays indexed.
  if (it != fNames.end() && it->second == component) fNames.erase(it);
}

// ---------------------------------------------------------------------------
// Life

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Returns at once if BeforeDestruction has already marked the component. Virtual calls from here
  // on reach TComponent's own versions, as the derived parts are gone.
  Destroying();
  try {
    RemoveFreeNotifications();
    DestroyComponents();
    if (fOwner) fOwner->RemoveComponent(this);
  } catch (...) {
    // A notification that raises cannot stop a destructor; what it left
    // linked is dropped below.
  }
  // Empty after a normal run. After an exception it cuts the remaining links without notifying, so
  // that no other component keeps a pointer to this one.
  fFreeNotifies.ForEach([this](TComponent* other) {
    other->fFreeNotifies.Remove(this);
    ForgetAsked(this, other);
  });
  fFreeNotifies.Clear();
  // RemoveComponent has already cleared fOwner unless an exception came first; this leaves the
  // owner's list without a notification.
  if (fOwner) fOwner->Remove(this);
  // Components still owned after an exception are released, not freed; otherwise their own
  // destructors would later call into this freed owner.
  fComponents.ForEach([](TComponent* c) { c->fOwner = nullptr; });
}

void TComponent::BeforeDestruction() {
  TPersistent::BeforeDestruction();
  Destroying();
}

void TComponent::Destroying() {
  // Besides saving work, this means that a component already marked is not descended into again.
  // Once the mark is set, FreeNotification refuses new links.
  if (fComponentState.Contains(csDestroying)) return;
  fComponentState.Include(csDestroying);
  fComponents.ForEach([](TComponent* c) { c->Destroying(); });
}

void TComponent::DestroyComponents() {
  // Asks for the last component afresh on each pass instead of iterating, because a notification
  // or a destructor may add, move or free other owned components.
  while (!fComponents.Empty()) {
    TComponent* instance = fComponents.Last();
    if (instance->fComponentState.Contains(csFreeNotification)) {
      // This component hears of it (its own watchers hear as it is
      // freed); a receiver may take it elsewhere or free it, and then it
      // is no longer freed here (the pointer is only compared).
      Notification(instance, opRemove);
      if (!fComponents.Contains(instance)) continue;
    }
    // Detached before it is freed: with no owner set, its destructor does not call
    // RemoveComponent, so this component is not notified a second time.
    Remove(instance);
    rtl::FreeObject(instance);
  }
}

// ---------------------------------------------------------------------------
// Owner and owned components

TComponent* TComponent::Components(Integer index) const {
  if (index < 0 || index >= ComponentCount())
    throw rtl::EListError(rtl::Format(rtl::SListIndexError, {index}));
  return fComponents.At(size_t(index));
}

Integer TComponent::ComponentIndex() const {
  if (!fOwner) return -1;
  return Integer(fOwner->fComponents.IndexOf(this));
}

void TComponent::SetComponentIndex(Integer value) {
  if (!fOwner) return;
  // An owned component makes the count at least 1, so the upper bound is never below 0. Among
  // three components, -5 becomes 0 and 9 becomes 2.
  value = std::clamp(value, Integer(0), fOwner->ComponentCount() - 1);
  fOwner->fComponents.Move(this, size_t(value));
}

// Bare bookkeeping without checks or notifications; InsertComponent must have made sure that the
// name is free and that the previous owner has let go.
void TComponent::Insert(TComponent* component) {
  fComponents.Add(component);
  component->fOwner = this;
  IndexName(component);
}

void TComponent::Remove(TComponent* component) {
  component->fOwner = nullptr;
  if (fComponents.Remove(component)) UnindexName(component);
}

void TComponent::InsertComponent(TComponent* component) {
  ZT_ASSERT(component != nullptr && component != this);
  if (component->fOwner == this) return;
  // The name must be free here before anything moves.
  if (FindComponent(component->fName))
    throw rtl::EComponentError(rtl::Format(SDuplicateName, {component->fName}));
  // The component is not owned here yet, so the base version skips its duplicate test, which is
  // why the look-up above is made directly. Overrides can still refuse by raising while nothing
  // has moved.
  ValidateRename(component, String(), component->fName);
  if (component->fOwner) component->fOwner->RemoveComponent(component);
  Insert(component);
  if (fComponentState.Contains(csDesigning)) component->SetDesigning(true);
  // Comes last, so receivers find the component already owned, indexed by name and, under a
  // designing owner, marked csDesigning.
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->fOwner != this) return;
  Notification(component, opRemove);
  // Receivers were told while the component was still in the list. One of them may have moved it
  // to another owner meanwhile, and then it must not be detached from that one.
  if (component->fOwner == this) Remove(component);
}

TComponent* TComponent::FindComponent(StringView name) const {
  if (name.empty()) return nullptr;
  const auto it = fNames.find(name);
  return it == fNames.end() ? nullptr : it->second;
}

TPersistent* TComponent::GetOwner() const { return fOwner; }

// ---------------------------------------------------------------------------
// Names

void TComponent::SetName(StringView value) {
  // An exact comparison: a change of letter case alone goes on and is stored. Each check below
  // raises before ChangeName, so a refusal leaves the name and the index untouched.
  if (fName == value) return;
  if (!value.empty() && !IsValidIdent(value))
    throw rtl::EComponentError(rtl::Format(SInvalidName, {value}));
  if (fOwner) {
    fOwner->ValidateRename(this, fName, value);
  } else {
    // Without an owner there are no siblings to clash with; given nil, the base version refuses
    // nothing, but an override may.
    ValidateRename(nullptr, fName, value);
  }
  ChangeName(value);
}

void TComponent::ValidateRename(TComponent* component, StringView curName, StringView newName) {
  // Renaming a component to its own name in other letter case is allowed.
  if (component && component->fOwner == this && !rtl::SameText(curName, newName) &&
      FindComponent(newName))
    throw rtl::EComponentError(rtl::Format(SDuplicateName, {newName}));
  // In a rename, the owners further up do not own the component directly, so their base version
  // raises no duplicate error; the call lets their overrides object.
  if (fComponentState.Contains(csDesigning) && fOwner) fOwner->ValidateRename(component, curName, newName);
}

void TComponent::ChangeName(StringView newName) {
  // The order matters: the index key views fName, so the old entry has to go while the old text is
  // still there, and the new one can only be made from the stored name.
  if (fOwner) fOwner->UnindexName(this);
  fName = String(newName);
  if (fOwner) fOwner->IndexName(this);
}

String TComponent::GetNamePath() const { return fName; }

// ---------------------------------------------------------------------------
// Free notifications

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  // The destructor empties the links in a loop; refusing new ones from the moment of marking lets
  // that loop come to an end.
  if (fComponentState.Contains(csDestroying) || component->fComponentState.Contains(csDestroying))
    return;
  // The link is entered on both sides, so whichever goes first finds the other, while the table
  // records only that `component` asked about this one.
  fFreeNotifies.Add(component);
  component->fFreeNotifies.Add(this);
  component->fComponentState.Include(csFreeNotification);
  fComponentState.Include(csFreeNotification);
  std::lock_guard lock(gAskedLock);
  if (TAskedSet* asked = Asked()) asked->insert({this, component});
}

void TComponent::Unlink(TComponent* component) {
  fFreeNotifies.Remove(component);
  component->fFreeNotifies.Remove(this);
  ForgetAsked(this, component);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  {
    // The block ends the lock before Unlink, which takes the same non-recursive mutex through
    // ForgetAsked.
    std::lock_guard lock(gAskedLock);
    if (TAskedSet* asked = Asked()) {
      // Withdraws only the request of `component` to hear of this one. Once the table is gone, the
      // link is dropped without asking about the other direction.
      asked->erase({this, component});
      // The other still asked to hear of this one: the link stays for it.
      if (asked->contains({component, this})) return;
    }
  }
  Unlink(component);
}

void TComponent::RemoveFreeNotifications() {
  while (!fFreeNotifies.Empty()) {
    TComponent* other = fFreeNotifies.Last();
    // If `other` asked to hear of this one, its inherited Notification leaves the link standing,
    // as it withdraws only the opposite request. The Unlink below then ends it, so every pass
    // shortens the set.
    other->Notification(this, opRemove);
    // A receiver that did not pass the call on is unlinked here (the
    // pointer is only compared: the receiver may have freed itself, and
    // then it has unlinked itself).
    if (fFreeNotifies.Contains(other)) Unlink(other);
  }
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  // A request this component made itself to hear of `component` survives the call, for instance
  // when an owned component is merely removed and lives on.
  if (operation == opRemove && component) RemoveFreeNotification(component);
}

// ---------------------------------------------------------------------------
// State

void TComponent::BeginLoading() {
  fComponentState.Include(csLoading);
  fComponentState.Include(csReading);
}

void TComponent::EndReading() { fComponentState.Exclude(csReading); }

void TComponent::Loaded() { fComponentState.Exclude(csLoading); }

void TComponent::BeginWriting() { fComponentState.Include(csWriting); }

void TComponent::EndWriting() { fComponentState.Exclude(csWriting); }

void TComponent::Updating() { fComponentState.Include(csUpdating); }

void TComponent::Updated() { fComponentState.Exclude(csUpdating); }

void TComponent::SetDesigning(bool value, bool setChildren) {
  if (value) {
    fComponentState.Include(csDesigning);
  } else {
    fComponentState.Exclude(csDesigning);
  }
  // The children are called with the default `setChildren`, so the value reaches the whole tree
  // below.
  if (setChildren) fComponents.ForEach([value](TComponent* c) { c->SetDesigning(value); });
}

// ---------------------------------------------------------------------------
// Streaming hooks

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

TComponent* TComponent::GetParentComponent() const { return nullptr; }

bool TComponent::HasParent() const { return false; }

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::SetChildOrder(TComponent*, Integer) {}

// ---------------------------------------------------------------------------
// Interfaces

rtl::HResult TComponent::QueryInterface(const rtl::TGUID& iid, void** obj) noexcept {
  // Hands out the pointer without counting a reference, as _AddRef does nothing for a component.
  if (iid == rtl::IInterface::IID) {
    *obj = static_cast<rtl::IInterface*>(this);
    return rtl::S_OK;
  }
  *obj = nullptr;
  return rtl::E_NOINTERFACE;
}

// ===========================================================================
// TBasicActionLink, TBasicAction

TBasicActionLink::~TBasicActionLink() { SetAction(nullptr); }

void TBasicActionLink::SetAction(TBasicAction* value) {
  // Setting the same action again must not add the link a second time; a link stands in its
  // action's client list exactly while fAction points there.
  if (value == fAction) return;
  if (fAction) {
    auto& clients = fAction->fClients;
    clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
  }
  fAction = value;
  if (fAction) fAction->fClients.push_back(this);
}

namespace {

// Hears whether an action is freed while it runs (its handler may free
// the form that owns it).
class TActionLifeGuard : public TComponent {
 public:
  explicit TActionLifeGuard(TBasicAction* action) : Action(action) { action->FreeNotification(this); }
  ~TActionLifeGuard() override {
    if (Action) Action->RemoveFreeNotification(this);
  }
  TBasicAction* Action;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == Action) Action = nullptr;
  }
};

}  // namespace

bool TBasicActionLink::Execute(TComponent* target) {
  if (!fAction) return false;
  // Declared before `reset`, so it is destroyed after it: ActionComponent is cleared first, if the
  // action still lives, and only then is the guard's link withdrawn. Both also happen when the
  // handler raises.
  TActionLifeGuard guard(fAction);
  struct TReset {
    TActionLifeGuard& Guard;
    ~TReset() {
      if (Guard.Action) Guard.Action->SetActionComponent(nullptr);
    }
  } reset{guard};
  guard.Action->SetActionComponent(target);
  return guard.Action->Execute();
}

bool TBasicActionLink::Update() { return fAction && fAction->Update(); }

void TBasicActionLink::Change() {
  // The sender passed on is the action, not the link.
  if (OnChange) OnChange(fAction);
}

TBasicAction::~TBasicAction() {
  // The clients hear of it through their free notification; links still
  // attached (clients that are no components) are cut here.
  const std::vector<TBasicActionLink*> clients = fClients;
  for (TBasicActionLink* l : clients) l->fAction = nullptr;
  fClients.clear();
  SetActionComponent(nullptr);
}

bool TBasicAction::Execute() {
  // The result tells whether a handler was set, not what the handler achieved.
  if (!fOnExecute) return false;
  fOnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::SetActionComponent(TComponent* value) {
  if (fActionComponent == value) return;
  // Gives up the request on the old component before asking about the new one. The request is what
  // lets Notification clear the pointer when the component is freed while the action runs.
  if (fActionComponent) fActionComponent->RemoveFreeNotification(this);
  fActionComponent = value;
  if (fActionComponent) fActionComponent->FreeNotification(this);
}

void TBasicAction::SetOnExecute(const rtl::TNotifyEvent& value) {
  if (fOnExecute == value) return;
  const std::vector<TBasicActionLink*> clients = fClients;
  // The links get the new handler before it is stored, so OnExecute() still returns the old one to
  // them. The copy keeps the loop valid if a link leaves the action meanwhile.
  for (TBasicActionLink* l : clients) l->SetOnExecute(value);
  fOnExecute = value;
  Change();
}

void TBasicAction::Change() {
  // Walks a copy and looks each link up in the live list before calling it. If the first of three
  // links detaches the second, the second is skipped, its pointer only compared, and the third is
  // still told. A link that joins meanwhile is not called in this round.
  const std::vector<TBasicActionLink*> clients = fClients;
  for (TBasicActionLink* l : clients)
    if (std::find(fClients.begin(), fClients.end(), l) != fClients.end()) l->Change();
}

void TBasicAction::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == fActionComponent) fActionComponent = nullptr;
}

// ===========================================================================
// Action targets

bool TComponent::ExecuteAction(TBasicAction* action) {
  // True means that the action accepted this component as a target; ExecuteTarget itself reports
  // nothing back.
  if (!action || !action->HandlesTarget(this)) return false;
  action->ExecuteTarget(this);
  return true;
}

bool TComponent::UpdateAction(TBasicAction* action) {
  if (!action || !action->HandlesTarget(this)) return false;
  action->UpdateTarget(this);
  return true;
}

}  // namespace vcl
