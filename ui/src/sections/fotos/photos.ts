// Texts and choices of the photos section.
import { formatarDia } from "../../kit/dates";
import type { EstadoDaNuvem, FotoDaSessao, PlanoDeRemocao, SessaoDeFotos, Vista } from "./types";
import { contar } from "../../kit/numbers";

export const ROTULOS_DAS_VISTAS: Readonly<Record<Vista, string>> = {
  front: "Frente",
  back: "Costas",
  rightSide: "Lado direito",
  leftSide: "Lado esquerdo",
  side: "Perfil",
  detail: "Detalhe",
};

export const rotuloDaVista = (vista: string) => ROTULOS_DAS_VISTAS[vista as Vista] ?? vista;

const NOMES_NA_NOTA = 6;

// "2 arquivos ainda estão na nuvem e estão sendo baixados: a.jpg, b.jpg".
export function textoDaNuvem({ pending, names }: EstadoDaNuvem): string {
  const um = pending === 1;
  const lista = names.slice(0, NOMES_NA_NOTA).join(", ") + (names.length > NOMES_NA_NOTA ? "…" : "");
  return (
    `${pending} ${um ? "arquivo ainda está" : "arquivos ainda estão"} na nuvem e ` +
    `${um ? "está sendo baixado" : "estão sendo baixados"}: ${lista}`
  );
}

const dois = (n: number) => String(n).padStart(2, "0");

// The local calendar day of a file time, in pt-BR form.
export function diaLocalDoArquivo(momento: string): string {
  const d = new Date(momento);
  if (Number.isNaN(d.getTime())) return momento;
  return formatarDia(`${String(d.getFullYear()).padStart(4, "0")}-${dois(d.getMonth() + 1)}-${dois(d.getDate())}`);
}

// The views named in the sessions, in order of first appearance.
export function vistasPresentes(sessoes: readonly SessaoDeFotos[]): Vista[] {
  const vistas = new Set<Vista>();
  for (const s of sessoes) for (const f of s.photos) if (f.view) vistas.add(f.view);
  return [...vistas];
}

export const TODAS = "todas";

export function fotosDaVista(fotos: readonly FotoDaSessao[], vista: string): FotoDaSessao[] {
  return vista === TODAS ? [...fotos] : fotos.filter((f) => f.view === vista);
}

export const apagaAPasta = (plano: PlanoDeRemocao) => plano.plan === "delete";

export function textoDoPlano(plano: PlanoDeRemocao): string {
  if (apagaAPasta(plano)) return "A pasta está vazia: ela pode ser apagada.";
  const { files, records } = plano;
  return (
    `A pasta tem ${contar(files, "arquivo", "arquivos")} e ` +
    `${contar(records, "exame guardado", "exames guardados")}. ` +
    "Nada é apagado: a pasta vai para “Arquivados”, dentro da pasta de pacientes."
  );
}
