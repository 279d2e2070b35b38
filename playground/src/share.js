// The page's state in the URL fragment: UTF-8 JSON, deflated when the browser can, in base64url.
//
// A fragment reads `#z.<base64url of deflate-raw>` or `#j.<base64url>`; anything else (an empty
// fragment, a damaged link) decodes to null and the page starts from its default example.

function toBase64Url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) {
    bytes[i] = binary.charCodeAt(i);
  }
  return bytes;
}

async function pipe(bytes, stream) {
  const out = new Response(new Blob([bytes]).stream().pipeThrough(stream));
  return new Uint8Array(await out.arrayBuffer());
}

/// Encodes a state object as a fragment (without the `#`).
export async function encodeState(state) {
  const bytes = new TextEncoder().encode(JSON.stringify(state));
  if (typeof CompressionStream === 'function') {
    return 'z.' + toBase64Url(await pipe(bytes, new CompressionStream('deflate-raw')));
  }
  return 'j.' + toBase64Url(bytes);
}

/// Decodes a fragment (with or without the `#`) into a state object, or null if it holds none.
export async function decodeState(fragment) {
  const text = fragment.replace(/^#/, '');
  try {
    let bytes;
    if (text.startsWith('z.') && typeof DecompressionStream === 'function') {
      bytes = await pipe(fromBase64Url(text.slice(2)), new DecompressionStream('deflate-raw'));
    } else if (text.startsWith('j.')) {
      bytes = fromBase64Url(text.slice(2));
    } else {
      return null;
    }
    const state = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
    return state !== null && typeof state === 'object' && !Array.isArray(state) ? state : null;
  } catch {
    return null;
  }
}
