// What the history section derives from the answers: consultation days, the
// two days compared, hits by record, and the texts that count things.
import { mensagemDoErro } from "../../bridge/bridge";
import type { PacienteDaLista } from "../../bridge/types";
import { formatarMudanca, formatarValor } from "../../kit/numbers";
import { chaveDeBusca } from "../../kit/patient_search";
import { imprimir } from "../../kit/printing";
import type { PastaDoPaciente } from "../fotos/types";
import type { Achado, FichaDeAcompanhamento, Record as Registro } from "./types";

export const diaDoRegistro = (r: Registro) => r.measuredAt.slice(0, 10);

// "1 registro", "2 registros".

// The distinct days of the records in record order: newest first.
export function diasDasConsultas(registros: readonly Registro[]): string[] {
  return [...new Set(registros.map(diaDoRegistro))];
}

// A measure's hit comes with its value as the program writes numbers
// ("0.7743362831858407", "72.5 kg"); on the page it reads as the record's
// measures read below it ("0,77", "72,5 kg"). Other hits keep their text.
export function textoDoAchado(achado: Achado): string {
  if (achado.field !== "metric") return achado.text;
  const partes = /^(-?\d+(?:\.\d+)?)(?: (.+))?$/.exec(achado.text);
  return partes ? formatarValor(Number(partes[1]), partes[2] ?? "") : achado.text;
}

export function agruparAchados(achados: readonly Achado[]): Map<string, Achado[]> {
  const grupos = new Map<string, Achado[]>();
  for (const a of achados) {
    const grupo = grupos.get(a.recordId);
    if (grupo) grupo.push(a);
    else grupos.set(a.recordId, [a]);
  }
  return grupos;
}

export interface DiasEscolhidos {
  de: string;
  ate: string;
}

// "De" is the reference day when it is a consultation day, else the oldest;
// "Até" the newest. `datas` comes newest first.
export function diasPadrao(datas: readonly string[], referencia: string | null): DiasEscolhidos {
  const de = referencia !== null && datas.includes(referencia) ? referencia : datas[datas.length - 1];
  return { de, ate: datas[0] };
}

// The two days after the days or the reference changed: both go back to the
// defaults when either is gone; a new reference moves "De" to it.
export function ajustarDias(
  escolha: DiasEscolhidos,
  datas: readonly string[],
  referencia: string | null,
  referenciaAnterior: string | null,
): DiasEscolhidos {
  if (!datas.includes(escolha.de) || !datas.includes(escolha.ate)) return diasPadrao(datas, referencia);
  if (referencia !== referenciaAnterior && referencia !== null && datas.includes(referencia))
    return { ...escolha, de: referencia };
  return escolha;
}

export const textoDosDias = (dias: number) =>
  dias === 0 ? "mesma consulta" : `${Math.abs(dias)} dias entre as consultas`;

// A change with its sign: "+1,2 kg", "-0,8 %".
export const textoDaVariacao = (mudanca: number, unidade: string) =>
  formatarMudanca({ change: mudanca, changePercent: null, unit: unidade });

// dd/mm/aa, for the sheet's narrow columns.
export function diaCurto(dia: string): string {
  const [ano, mes, d] = dia.split("-");
  return `${d}/${mes}/${ano.slice(-2)}`;
}

// A record's local date and time as the clinic reads it: 15/01/2026 10:30.
export function notaDaFicha(ficha: FichaDeAcompanhamento): string {
  const inicio =
    ficha.dates.length === 1 ? "A consulta mais recente" : `As ${ficha.dates.length} consultas mais recentes`;
  let nota =
    `${inicio} numa folha só, com as medidas que se acompanha de ` +
    "consulta em consulta e, depois delas, os sintomas de 0 a 10. É esta folha que sai na impressão — de oito " +
    "consultas em diante, escolha Paisagem na janela de impressão.";
  if (ficha.omitted === 1) nota += " 1 consulta mais antiga ficou de fora.";
  else if (ficha.omitted > 1) nota += ` ${ficha.omitted} consultas mais antigas ficaram de fora.`;
  return nota;
}

// Other folders of what is likely the same patient: equal once accents,
// case and blanks are set aside, and never the folder the name itself leads
// to ("Luíza Andrade" may be kept in "Luiza Andrade", "Lucia Ferraz" in
// "Lúcia Ferraz"). A folder spelt exactly as typed is another folder when the
// name leads elsewhere; with no folder known, the same trimmed name is taken
// for the name's own.
export function cadastrosParecidos(
  pacientes: readonly PacienteDaLista[],
  nome: string,
  pastaPropria: Pick<PastaDoPaciente, "path" | "folderName"> | null,
): PacienteDaLista[] {
  const chave = chaveDeBusca(nome);
  return pacientes.filter(
    (p) =>
      chaveDeBusca(p.name) === chave &&
      (pastaPropria === null
        ? p.name.trim() !== nome.trim()
        : p.name !== pastaPropria.folderName && p.path !== pastaPropria.path),
  );
}

// A folder a merge may take from or into, as it is on the disk: its name and
// its records (a folder not made yet has none).
export interface PastaDaJuncao {
  name: string;
  records: number;
}

// The folders of what is likely this one patient, for the merge: the one
// the name leads to (or, when it has no folder yet, the name as typed) and
// its look-alikes. `fica` is the one kept unless the clinician picks
// another: the folder spelt exactly as typed, else the one the name leads to.
export function pastasDaJuncao(
  pacientes: readonly PacienteDaLista[],
  nome: string,
  pastaPropria: Pick<PastaDoPaciente, "path" | "folderName"> | null,
): { pastas: PastaDaJuncao[]; fica: PastaDaJuncao | null } {
  const parecidas = cadastrosParecidos(pacientes, nome, pastaPropria);
  if (parecidas.length === 0) return { pastas: [], fica: null };
  const propria = pastaPropria && pacientes.find((p) => p.path === pastaPropria.path);
  const daqui: PastaDaJuncao = propria ?? { name: nome.trim(), records: 0 };
  const pastas = [daqui, ...parecidas].map(({ name, records }) => ({ name, records }));
  return { pastas, fica: pastas.find((p) => p.name === nome.trim()) ?? pastas[0] };
}

// Prints the follow-up sheet on a landscape A4 page in the smaller type.
export function imprimirFolhaDeitada(): void {
  imprimir({ deitada: true }).catch((e: unknown) => console.error("impressão:", mensagemDoErro(e)));
}
