#pragma once
// The page model of a report: pages of positioned texts, lines and boxes in
// design units (1/96 inch, x from the left edge of the printable area).
namespace kelbrin {
}
