// The page icon "icone.png", drawn here so that no image is kept in the
// repository: a rounded white-to-pale-lilac square with a purple leaping
// figure, 256 x 256 RGBA.
import { deflateSync } from "node:zlib";

const LADO = 256;

function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = c & 1 ? (c >>> 1) ^ 0xedb88320 : c >>> 1;
  }
  return ~c >>> 0;
}

function pedaco(tipo, dados) {
  const corpo = Buffer.concat([Buffer.from(tipo, "ascii"), dados]);
  const tamanho = Buffer.alloc(4);
  tamanho.writeUInt32BE(dados.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(corpo));
  return Buffer.concat([tamanho, corpo, crc]);
}

function distanciaAoSegmento(px, py, ax, ay, bx, by) {
  const dx = bx - ax;
  const dy = by - ay;
  const t = Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The figure: a head and limbs as thick strokes, mid-leap.
const CABECA = [150, 62, 19];
const TRACOS = [
  [146, 86, 118, 150, 15], // trunk
  [140, 100, 186, 92, 11], // front arm
  [186, 92, 214, 66, 10],
  [140, 100, 98, 84, 11], // back arm
  [98, 84, 70, 96, 10],
  [118, 150, 170, 176, 13], // front leg
  [170, 176, 192, 214, 12],
  [118, 150, 82, 168, 13], // back leg
  [82, 168, 46, 150, 12],
];

function cobertura(x, y) {
  let d = Math.hypot(x - CABECA[0], y - CABECA[1]) - CABECA[2];
  for (const [ax, ay, bx, by, r] of TRACOS) d = Math.min(d, distanciaAoSegmento(x, y, ax, ay, bx, by) - r);
  return Math.max(0, Math.min(1, 0.5 - d));
}

function dentroDoQuadrado(x, y) {
  const raio = 52;
  const margem = 8;
  const cx = Math.min(Math.max(x, margem + raio), LADO - margem - raio);
  const cy = Math.min(Math.max(y, margem + raio), LADO - margem - raio);
  return Math.max(0, Math.min(1, 0.5 - (Math.hypot(x - cx, y - cy) - raio)));
}

export function desenharIcone() {
  const linhas = [];
  for (let y = 0; y < LADO; y++) {
    const linha = Buffer.alloc(1 + LADO * 4);
    for (let x = 0; x < LADO; x++) {
      const px = x + 0.5;
      const py = y + 0.5;
      const t = y / (LADO - 1);
      let r = 255 + (233 - 255) * t;
      let g = 255 + (220 - 255) * t;
      let b = 255 + (245 - 255) * t;
      const f = cobertura(px, py);
      r = r * (1 - f) + 107 * f;
      g = g * (1 - f) + 63 * f;
      b = b * (1 - f) + 160 * f;
      const a = dentroDoQuadrado(px, py);
      linha.set([Math.round(r), Math.round(g), Math.round(b), Math.round(a * 255)], 1 + x * 4);
    }
    linhas.push(linha);
  }
  const cabecalho = Buffer.alloc(13);
  cabecalho.writeUInt32BE(LADO, 0);
  cabecalho.writeUInt32BE(LADO, 4);
  cabecalho.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pedaco("IHDR", cabecalho),
    pedaco("IDAT", deflateSync(Buffer.concat(linhas), { level: 9 })),
    pedaco("IEND", Buffer.alloc(0)),
  ]);
}
