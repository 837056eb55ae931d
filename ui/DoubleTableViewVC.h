#pragma once

#include "ui/TNBaseTableViewController.h"

// A paged table screen with no behaviour of its own; nothing creates one yet.
class DoubleTableViewVC : public TNBaseTableViewController {};
