// Module discovery: the tools the settings list and, when asked, those found on disk are
// read by the module reader and listed on the bar under their headers. What is listed,
// refused and where it goes is decided by kstdesk_Listing; this file keeps the widgets.
#include <QBuffer>
#include <QImageReader>

#include <algorithm>

#include "KstFiles.h"
#include "KstIniFile.h"
#include "kstdesk_Internal.h"
#include "kstdesk_Listing.h"

namespace kst {

using namespace desk;

namespace {

// The first 32 x 32 image of an icon resource; null when the resource holds a readable
// icon of other sizes only. invalid is set when the resource cannot be read at all.
QImage Icon32(const std::string& data, bool& invalid) {
  invalid = true;
  if (data.empty()) return {};
  QByteArray bytes(data.data(), static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const int frames = std::max(1, reader.imageCount());
  for (int i = 0; i < frames; ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    const QImage img = reader.read();
    if (img.isNull()) continue;
    invalid = false;
    if (img.width() == 32 && img.height() == 32) return img;
  }
  return {};
}

}  // namespace

TKstMethodResult TfrmMain::Open_Config_File() {
  TKstMethodResult Result = smrUnexpectedError;
  Guarded("Open_Config_File", &Result, [&](TKstStep& Step) {
    Step = 10;
    Task("openning config file");
    ini_ = std::make_unique<TIniFile>(SettingsFileName());
    Step = 20;
    ScanMode = ScanModeOf(ini_->ReadString("Options", "ScanForModules"));
    Step = 30;
    // The reasons of the last start go; a settings file that cannot be written only
    // loses them, never the list of tools.
    for (const char* section : {kUsualModulesBad, kScannedModules, kScannedModulesBad}) try {
        ini_->EraseSection(section);
      } catch (const std::exception& e) {
        LogIt(e.what(), lkData);
      }
    Step = 40;
    ini_->ReadSectionValues(kUsualModules, UsualModules);
    UsualCount = 0;
    Step = 50;
    for (int i = 0; i < UsualModules.Count(); ++i) {
      const std::string key = UsualModules.Names(i);
      if (Trim(key).empty()) continue;
      const TKstMethodResult r = Preload_Module(UsualToolPath(key, SettingsFileName()));
      if (r.Success) {
        ++UsualCount;
      } else {
        try {
          ini_->WriteString(kUsualModulesBad, key, SettingsLine(r.Message));
        } catch (const std::exception& e) {
          LogIt(e.what(), lkData);
        }
      }
    }
    Result = smrOk;
  });
  return Result;
}

TKstMethodResult TfrmMain::Scan_for_Modules() {
  TKstMethodResult Result = smrUnexpectedError;
  if (!TrySetBusy(true, true)) {
    Result.Message = kBusyText;
    return Result;
  }
  {
    TCursorScope hourglass(Qt::WaitCursor);
    Guarded("Scan_for_Modules", &Result, [&](TKstStep& Step) {
      Step = 10;
      Task("scanning disk for modules");
      ScannedCount = 0;
      const std::string folder = ScanFolder({kind_ == TDesktopKind::Program, HostFileName});
      Step = 20;
      const std::vector<std::string> files = ListDirectory(folder, false, true);
      if (files.empty()) {
        Result.Message = "No plugins have been found in the appication folder.";
        return;
      }
      Step = 30;
      for (const std::string& name : files) {
        const TKstMethodResult r = Preload_Module(folder + name);
        if (r.Success) {
          ++ScannedCount;
        } else if (ini_) {
          try {
            ini_->WriteString(kScannedModulesBad, name, SettingsLine(r.Message));
          } catch (const std::exception& e) {
            LogIt(e.what(), lkData);
          }
        }
      }
      Result = smrOk;
    });
  }
  if (!Result.Success) LogIt(Result.Message, lkData);
  SetIdle();
  return Result;
}

TKstMethodResult TfrmMain::Preload_Module(const std::string& APath) {
  TKstMethodResult Result = smrUnexpectedError;
  Guarded("Preload_Module", &Result, [&](TKstStep& Step) {
    Step = 10;
    const std::string path = ToolFileOnDisk(APath);
    const std::string fileName = ExtractFileName(path);
    Task("checking module: " + fileName);
    Step = 20;
    const std::string key = ToolPathKey(path);
    const std::string refusal = RefusalBeforeReading({kind_ == TDesktopKind::Program, HostFileName}, fileName,
                                                     PreloadedPaths.IndexOf(key) >= 0);
    if (!refusal.empty()) {
      Result.Message = refusal;
      return;
    }
    Step = 30;
    FileInfo.Clear();
    FileInfo.Options = {io_AsPlugin};
    FileInfo.FileName = path;
    const TToolListing listing = ListingOf(fileName, FileInfo.Analyse(), FileInfo);
    if (!listing.listed) {
      Result.Message = listing.refusal;
      return;
    }
    const int pane = listing.pane;
    const std::string& group = listing.group;
    Step = 60;
    TOutlookHeader* header = Find_Header(group);
    if (!header) {
      Result.Message = "Failed to find/create Outlook's '" + group + "' header.";
      return;
    }
    Step = 70;
    const std::string& deepName = FileInfo.PluginInfo.DeepName;
    auto* btn = new TMyOutlookButton;
    btn->setObjectName(QStr(fileName));
    btn->SetCaption(QStr(listing.caption));
    btn->Path = path;
    btn->FileName = fileName;
    btn->PaneIndex = pane;
    btn->Panel = Panes[pane];
    btn->Plugin = nullptr;
    btn->setFixedSize(kButtonWidth, kButtonHeight);
    btn->SetColor(TColorToQColor(clToolButton));
    btn->SetFontFamily(QStringLiteral("Tahoma"));
    btn->SetFontColor(Qt::white);
    btn->SetTransparent(true);
    connect(btn, &QToolButton::clicked, this, [this, btn] { btn_OnClick(btn); });
    Step = 80;
    int image = -1;
    for (const TvltImage& icon : FileInfo.Icons) {
      bool invalid = false;
      const QImage img = Icon32(icon.Data, invalid);
      if (invalid) break;  // an unreadable or empty icon ends the search
      if (!img.isNull()) {
        ImageList32.append(QIcon(QPixmap::fromImage(img)));
        image = static_cast<int>(ImageList32.size()) - 1;
        break;
      }
    }
    if (image < 0) {
      LogIt("Failed to load plugin icon: module '" + deepName + "' (" + fileName + ") of group '" + group + "'",
            lkException);
      image = 0;
    }
    btn->SetImageIndex(image);
    Step = 90;
    header->AddButton(btn);
    PreloadedPaths.Add(key);
    Result = smrOk;
  });
  return Result;
}

// ---- headers -----------------------------------------------------------------------------

void TfrmMain::Config_Header(TOutlookHeader* Header, const std::string& Caption) {
  Guarded("Config_Header", nullptr, [&](TKstStep& Step) {
    Step = 10;
    Header->SetAutoSort(true);
    Header->SetColors(TColorToQColor(clHeader), TColorToQColor(clHeaderFrom), TColorToQColor(clHeaderTo));
    Header->SetTabStop(false);
    Header->SetImageIndex(0);
    if (Header->Caption().isEmpty()) Header->SetCaption(QStr(Caption));
  });
}

TOutlookHeader* TfrmMain::Create_New_Header(const std::string& Caption) {
  TOutlookHeader* header = nullptr;
  Guarded("Create_New_Header", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!OutlookBar) return;
    header = OutlookBar->AddHeader(QString());
    Step = 20;
    Config_Header(header, Caption);
  });
  return header;
}

TOutlookHeader* TfrmMain::Find_Header(const std::string& Caption) {
  TOutlookHeader* found = nullptr;
  Guarded("Find_Header", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!OutlookBar) return;
    for (int i = OutlookBar->HeaderCount() - 1; i >= 0 && !found; --i)
      if (SameText(StdStr(OutlookBar->Header(i)->Caption()), Caption)) found = OutlookBar->Header(i);
    Step = 20;
    if (!found) found = Create_New_Header(Caption);
  });
  return found;
}

void TfrmMain::OutlookBar_OnChange(int OldIndex, int NewIndex) {
  if (Closing || !OutlookBar) return;
  Guarded("OutlookBar_OnChange", nullptr, [&](TKstStep& Step) {
    Step = 10;
    TOutlookHeader* now = OutlookBar->Header(NewIndex);
    if (now) {
      now->SetImageIndex(1);
      labModules->setText(QStr(Format(" %d of %d modules ", {now->ButtonCount(), TotalModules})));
    } else {
      labModules->setText(QStringLiteral(" modules "));
    }
    Step = 20;
    if (OldIndex != NewIndex)
      if (TOutlookHeader* old = OutlookBar->Header(OldIndex)) old->SetImageIndex(0);
  });
}

QList<TMyOutlookButton*> TfrmMain::ToolButtons() const {
  QList<TMyOutlookButton*> all;
  if (!OutlookBar) return all;
  for (int h = 0; h < OutlookBar->HeaderCount(); ++h)
    for (int b = 0; b < OutlookBar->Header(h)->ButtonCount(); ++b)
      if (auto* btn = qobject_cast<TMyOutlookButton*>(OutlookBar->Header(h)->Button(b))) all.append(btn);
  return all;
}

TMyOutlookButton* TfrmMain::FindToolButton(const std::string& name) const {
  for (TMyOutlookButton* b : ToolButtons())
    if (SameText(StdStr(b->Caption()), name) || SameText(b->FileName, name)) return b;
  return nullptr;
}

}  // namespace kst
