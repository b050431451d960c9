// Docking: a tool clicked on the bar is loaded, handed the panes and the busy functions,
// and replaces the pane's previous tool only once it has docked; a tool's icon closes it.
#include <algorithm>

#include "kstdesk_Internal.h"
#include "kstdesk_Listing.h"

namespace kst {

using namespace desk;

// ---- tools -------------------------------------------------------------------------------

QPixmap TfrmMain::ModuleIcon(const TMyOutlookButton* button) const {
  const int i = button ? button->ImageIndex() : -1;
  return i >= 0 && i < ImageList32.size() ? ImageList32[i].pixmap(32, 32) : QPixmap();
}

void TfrmMain::ShowModuleArea(int pane, TMyOutlookButton* button) {
  const TvltKst* m = button ? button->Plugin : nullptr;
  if (!m) {
    ClearModuleArea(pane);
    return;
  }
  const QPixmap icon = ModuleIcon(button);
  if (pane == 0) {
    icoMainMod->SetPicture(icon);
    icoMainMod->show();
    for (QLabel* l : {labCapMainMod, labCapMainModBack}) {
      l->setText(QStr(" " + m->DeepName + " "));
      l->adjustSize();
    }
    labVerMainMod->setText(QStr(" v" + m->Version));
    labVerMainMod->adjustSize();
    labVerMainMod->move(Right(labCapMainMod) - 16, labCapMainMod->y() - 3);
  } else {
    TDeskImage* ico = pane == 1 ? icoSideMod : icoStatMod;
    QLabel* cap = pane == 1 ? labCapSideMod : labCapStatMod;
    ico->SetPicture(icon.scaled(ico->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ico->show();
    cap->setText(QStr(m->DeepName));
  }
}

void TfrmMain::ClearModuleArea(int pane) {
  if (pane == 0) {
    for (QLabel* l : {labCapMainMod, labCapMainModBack, labVerMainMod}) l->clear();
    icoMainMod->SetPicture(QPixmap());
    icoMainMod->hide();
  } else if (pane == 1 || pane == 2) {
    (pane == 1 ? labCapSideMod : labCapStatMod)->clear();
    TDeskImage* ico = pane == 1 ? icoSideMod : icoStatMod;
    ico->SetPicture(QPixmap());
    ico->hide();
  }
}

void TfrmMain::ReportToolFailure(TMyOutlookButton* button, const std::string& what, const std::string& why) {
  const std::string name = button ? StdStr(button->Caption()) : std::string();
  LogIt("Tool '" + name + "' " + what + ": " + why, lkException);
  Dialogs().MessageBox(this, "The tool '" + name + "' " + what + ".\n\n" + why, StdStr(windowTitle()),
                       MB_OK | MB_ICONERROR);
}

void TfrmMain::btn_OnClick(TMyOutlookButton* Sender) {
  if (!TrySetBusy(true, true)) return;
  {
    TCursorScope pointer(Qt::BusyCursor);
    Guarded("btn_OnClick", nullptr, [&](TKstStep& Step) {
      Step = 10;
      TvltKstMan* man = ToolManager();
      const int pane = std::clamp(Sender->PaneIndex, 0, 2);
      const bool running = Sender->Plugin && man && man->IndexOfPlugin(Sender->Plugin) >= 0;
      if (!ClickLoadsTool(CurrentButton[pane] == Sender, running, !Sender->Path.empty())) return;
      Step = 20;
      Task("loading module: " + Sender->FileName);
      PreviousButton[pane] = CurrentButton[pane];
      CurrentButton[pane] = Sender;
      Sender->Plugin = nullptr;
      Step = 30;
      TvltKst* plugin = nullptr;
      const TKstMethodResult loaded =
          man ? man->LoadPlugin(false, Sender->Path, plugin)
              : TKstMethodResult::Fail("The desktop has no plugin manager to load tools with.");
      if (!loaded.Success || !plugin) {
        CurrentButton[pane] = PreviousButton[pane];
        PreviousButton[pane] = nullptr;
        ReportToolFailure(Sender, "could not be loaded", loaded.Message);
        return;
      }
      Sender->Plugin = plugin;
      Step = 40;
      Sender->SetTransparent(false);
      ShowModuleArea(pane, Sender);
      Step = 50;
      if (slot_ < 0) DockThroughSharedSlot(this);
      const TKstParams params{TKstValue::Obj(static_cast<QWidget*>(panMain)),
                              TKstValue::Obj(static_cast<QWidget*>(panSide)),
                              TKstValue::Obj(static_cast<QWidget*>(panStat)),
                              TKstValue::Code(IsBusyFunction()),
                              TKstValue::Code(TrySetBusyFunction()),
                              TKstValue::Code(SetIdleFunction())};
      const TKstMethodResult docked = plugin->TakeMessage(MSG_DOCK, params);
      if (!docked.Success) {
        // A tool that cannot dock goes again, and the pane stays as it was.
        Step = 55;
        if (man->IndexOfPlugin(plugin) >= 0) {
          plugin->TakeMessage(MSG_UNDOCK, {});
          man->UnloadPlugin(plugin);
        }
        Sender->Plugin = nullptr;
        Sender->SetTransparent(true);
        CurrentButton[pane] = PreviousButton[pane];
        PreviousButton[pane] = nullptr;
        ShowModuleArea(pane, CurrentButton[pane]);
        ReportToolFailure(Sender, "could not be docked", docked.Message);
        return;
      }
      Step = 60;
      TMyOutlookButton* prev = PreviousButton[pane];
      if (prev && prev != Sender && prev->Plugin && prev->Plugin != plugin) {
        Task("unloading module: " + prev->FileName);
        CleanUp_Module(false, prev, nullptr);
        PreviousButton[pane] = nullptr;
      }
      Step = 70;
      if (DockOpensPane(pane, PaneOpen[pane])) Open_Pane(pane);
    });
  }
  SetIdle();
}

void TfrmMain::CleanUp_Module(bool ClosePane, TMyOutlookButton* Button, TvltKst* Plugin) {
  const bool took = !busy_ && TrySetBusy(false, true);
  Guarded("CleanUp_Module", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!Button && Plugin && OutlookBar)
      for (int h = OutlookBar->HeaderCount() - 1; h >= 0 && !Button; --h) {
        TOutlookHeader* header = OutlookBar->Header(h);
        for (int b = 0; b < header->ButtonCount() && !Button; ++b)
          if (auto* btn = qobject_cast<TMyOutlookButton*>(header->Button(b)); btn && btn->Plugin == Plugin)
            Button = btn;
      }
    TvltKst* plugin = Button ? Button->Plugin : Plugin;
    const int pane = Button ? std::clamp(Button->PaneIndex, 0, 2) : -1;
    Step = 20;
    if (ClosePane && UndockClosesPane(pane)) Close_Pane(pane);
    Step = 30;
    TvltKstMan* man = ToolManager();
    if (plugin && man && man->IndexOfPlugin(plugin) >= 0) {
      plugin->TakeMessage(MSG_UNDOCK, {});
      Step = 40;
      man->UnloadPlugin(plugin);
    }
    Step = 50;
    if (Button) {
      Button->Plugin = nullptr;
      Button->SetTransparent(true);
    }
    Step = 60;
    if (ClosePane && pane >= 0) {
      if (CurrentButton[pane] == Button) CurrentButton[pane] = nullptr;
      ClearModuleArea(pane);
    }
  });
  if (took) SetIdle();
}

void TfrmMain::imgMod_OnClick(TDeskImage* Sender) {
  // A tool that holds the busy flag is in the middle of its work: it is not stopped under it.
  if (!TrySetBusy(true, true)) return;
  {
    TCursorScope hourglass(Qt::WaitCursor);
    Guarded("imgMod_OnClick", nullptr, [&](TKstStep& Step) {
      Step = 10;
      const int pane = std::clamp(Sender ? Sender->Tag : 0, 0, 2);
      CleanUp_Module(true, CurrentButton[pane], nullptr);
    });
  }
  SetIdle();
}

}  // namespace kst
