#include "KstCustomDirectives.h"

namespace kst {

TfrmCustomDirectivesBase::TfrmCustomDirectivesBase(QWidget* parent)
    : QWidget(parent, Qt::Widget | Qt::FramelessWindowHint) {
  setObjectName("frmCustomDirectivesBase");
}

TfrmCustomDirectivesBase::~TfrmCustomDirectivesBase() = default;

}  // namespace kst
