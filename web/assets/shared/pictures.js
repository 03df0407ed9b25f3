// An <img> keeps its picture decoded at full size (about 45 MiB for a 4096 x 2859
// one) for as long as it refers to it, drawn or not. Taking its address away and
// giving it back in one step, while the picture is not drawn, lets the page release
// the decoded copy; the element keeps its address, loads the picture again from the
// cache and decodes it when it is next drawn.
export function releaseDecodedPicture(img) {
  if (!img.hasAttribute('src')) return;
  const src = img.getAttribute('src');
  img.removeAttribute('src');
  img.setAttribute('src', src);
}
