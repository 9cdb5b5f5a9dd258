// Texts and small rules of the settings panels, kept apart so that they can
// be checked without a window.
import { contar } from "../../kit/numbers";

// The hosted model the program uses when the model field is blank.
export const MODELO_PADRAO_DA_IA = "google/gemini-2.5-flash";


// The notice after the index was rebuilt from the patient folders.
export function textoDaReconstrucao(exames: number, pacientes: number): string {
  return `${contar(exames, "exame", "exames")} de ${contar(pacientes, "paciente", "pacientes")}.`;
}

// A moment as the program writes it ("AAAA-MM-DD HH:MM:SS" or with a "T"),
// shown as a local pt-BR date and time.
export function formatarMomento(texto: string): string {
  const data = new Date(texto.replace(" ", "T"));
  return Number.isNaN(data.getTime()) ? texto : data.toLocaleString("pt-BR");
}

// The first day of the month of a day "AAAA-MM-DD".
export function primeiroDiaDoMes(dia: string): string {
  return `${dia.slice(0, 7)}-01`;
}

// A minutes field holds a whole number of minutes ("0" turns its lock off).
// Anything else (blank, "2,5", "2.5", "-3", "dez") reads as null and is
// never stored: a safety lock must not turn itself off on a typing slip.
export function minutosDoCampo(texto: string): number | null {
  const limpo = texto.trim();
  if (!/^\d+$/.test(limpo)) return null;
  const n = Number(limpo);
  // The program keeps minutes as a 32-bit whole number.
  return n <= 4_294_967_295 ? n : null;
}

// What a minutes field says while it holds something that is not stored.
export function avisoDosMinutos(texto: string, guardado: number): string {
  const vale = guardado === 0 ? "a trava continua desligada" : `a trava continua em ${contar(guardado, "minuto", "minutos")}`;
  const limpo = texto.trim();
  if (limpo === "") return `Sem número, nada muda: ${vale}.${guardado === 0 ? "" : " Para desligar, digite 0."}`;
  return `“${limpo}” não é um número inteiro de minutos: ${vale}.`;
}

// A text equal to the factory one (both trimmed) is stored empty, so that
// later changes of the factory text reach the user.
export function textoParaGuardar(texto: string, fabrica: string | null): string {
  return fabrica !== null && texto.trim() === fabrica.trim() ? "" : texto;
}

// The line note under the model count of a connection test.
export function notaDaConexao(modelos: string[], modelo: string): string {
  const exemplos = modelos.slice(0, 3).join(", ");
  const digitado = modelo.trim();
  if (digitado !== "" && !modelos.includes(digitado))
    return `Atenção: "${digitado}" não está na lista. Alguns exemplos: ${exemplos}.`;
  return `Exemplos: ${exemplos}.`;
}

export function textoDaConexao(modelos: string[]): string {
  return `${contar(modelos.length, "modelo", "modelos")} disponíveis`;
}

// What the terms panel says about the recognizer's context.
export function textoDoContexto(usados: number, total: number): { aviso: boolean; texto: string } {
  if (usados < total)
    return { aviso: true, texto: `Cabem ${usados} de ${total} termos; os ${total - usados} do fim ficam de fora.` };
  return { aviso: false, texto: `Todos os ${total} termos cabem.` };
}

// The export answers "{n} medidas em {file}"; the count holds no " em ".
export function arquivoDaExportacao(resposta: string): string | null {
  const i = resposta.indexOf(" em ");
  return i < 0 ? null : resposta.slice(i + 4);
}
