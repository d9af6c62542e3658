/*
 * Ties the About dialog class to its IDD_ABOUTBOX dialog template.
 */
#include "app/AboutDlg.h"

#include "app/resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
