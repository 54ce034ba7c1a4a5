#pragma once

// How a list or a combo takes a row in, whichever call adds it: the row knows its owner and place
// before it joins, so that its "init" handlers see them; a row that did not join (refused, or taken
// elsewhere by those handlers) lets go of the owner again, for it must not call an owner it is not
// in, and a refused control goes back to the caller as it came.

#include "vellum/controls/list/list_interfaces.h"
#include "vellum/core/manager/control.h"

namespace Vellum {

// Owner is the list or combo (a control that is also the rows' IListOwnerUI); row is the control's
// row interface, null for a control that is no row, which joins as it is; join puts the control in
// and answers whether it joined.
template <typename Owner, typename Join>
bool JoinListRow(Owner* owner, CControlUI* control, IListItemUI* row, int index, Join join) {
  if (row != nullptr) {
    row->SetOwner(owner);
    row->SetIndex(index);
  }
  CControlWatchUI watch(control);
  if (join()) return true;
  if (row != nullptr && watch.IsAlive() && row->GetOwner() == static_cast<IListOwnerUI*>(owner)) {
    row->SetOwner(nullptr);
  }
  return false;
}

}  // namespace Vellum
