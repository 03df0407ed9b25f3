// Drawing that waits while a mouse button is held down inside an element. A field
// that commits when it loses focus does so on the press that moves the focus; when
// its save is answered at once, a drawing before the release would replace the very
// control being pressed, and the click would be lost.

// Returns the function that asks for a drawing: at once, or after the release and
// the click it ends in.
export function drawAfterPress(element, draw) {
  let pressed = false;
  let asked = false;
  const release = () => {
    if (!pressed) return;
    pressed = false;
    // The click and the change it fires come in the same task as the release.
    setTimeout(() => {
      if (asked) {
        asked = false;
        draw();
      }
    }, 0);
  };
  element.addEventListener('pointerdown', () => {
    pressed = true;
  });
  window.addEventListener('pointerup', release, true);
  window.addEventListener('pointercancel', release, true);
  // A window that loses the focus mid-press may never see the release. Listened to
  // without capture, this is the window's own blur only: a field's blur, which the
  // press itself causes, does not bubble.
  window.addEventListener('blur', release);
  return () => {
    asked = pressed;
    if (!pressed) draw();
  };
}
