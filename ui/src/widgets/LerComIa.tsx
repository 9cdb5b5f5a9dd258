// The report-reading block the exam sections share, the file dialog that
// feeds it, and the pieces every reading and group comparison shows.
import { useCallback, useState } from "react";

import { invocar } from "../bridge/bridge";
import { useComando } from "../kit/command_hooks";
import { textoDaFaixa, textoDaReferencia, textoDaZona, type GruposDoEstudo } from "./exam_texts";

export const EXTENSOES_DO_LAUDO = ["pdf", "jpg", "jpeg", "png", "heic", "heif", "webp", "tif", "tiff", "bmp", "gif"];

// The files chosen in the shell's open dialog, or null when none was.
export async function escolherLaudos(titulo: string, extensoes: readonly string[]): Promise<string[] | null> {
  const resposta = await invocar<string | string[] | null>("plugin:dialog|open", {
    multiple: true,
    title: titulo,
    filters: [{ name: "Laudo", extensions: extensoes }],
  });
  const caminhos = typeof resposta === "string" ? [resposta] : Array.isArray(resposta) ? resposta : [];
  return caminhos.length > 0 ? caminhos : null;
}

// Reading a report: the dialog first, then the command with the chosen
// files; `lendo` is set only while the command runs. Nothing chosen gives null.
export function useLeituraDoLaudo(titulo: string, extensoes: readonly string[], comando: string) {
  const [lendo, setLendo] = useState(false);
  // `extras`: more arguments of the command (the patient it is read for).
  const ler = useCallback(async <T,>(extras: Record<string, unknown> = {}): Promise<T | null> => {
    const caminhos = await escolherLaudos(titulo, extensoes);
    if (!caminhos) return null;
    setLendo(true);
    try {
      return await invocar<T>(comando, { caminhos, ...extras });
    } finally {
      setLendo(false);
    }
  }, [titulo, extensoes, comando]);
  return { lendo, ler };
}

export function LerComIa({
  lendo,
  aoLer,
  descricao,
}: {
  lendo: boolean;
  aoLer: () => void;
  descricao: string;
}) {
  const { dados: configurada } = useComando<boolean>("ia_configurada", {});
  if (configurada === false) {
    return (
      <div className="ler-com-ia sem-chave">
        <strong>Leitura do laudo por IA desligada</strong>
        <p className="nota">
          Informe a chave do OpenRouter em Configurações → Leitura do laudo por imagem para o app preencher a partir
          do PDF ou da foto. Sem chave, os campos são preenchidos à mão e nada sai deste computador.
        </p>
      </div>
    );
  }
  return (
    <div className="ler-com-ia">
      <div className="acoes">
        <button type="button" disabled={lendo} onClick={aoLer}>
          {lendo ? "Lendo o laudo…" : "Ler laudo com IA (PDF ou foto)…"}
        </button>
      </div>
      <p className="nota">{descricao}</p>
    </div>
  );
}

// What a reading says about itself, under the fields it filled.
export function NotaDaLeitura({
  arquivos,
  modelo,
  convertido,
  avisos,
}: {
  arquivos: string[];
  modelo: string;
  convertido: string | null;
  avisos: string[];
}) {
  return (
    <div className="leitura-do-laudo">
      <p className="nota">
        {`Lido de ${arquivos.join(", ")} por ${modelo}${convertido ? ` · ${convertido}` : ""}. `}
        Confira cada número com o laudo: é leitura automática, e o que vale é o documento.
      </p>
      {avisos.length > 0 && (
        <ul className="avisos">
          {avisos.map((a, i) => (
            <li key={i}>{a}</li>
          ))}
        </ul>
      )}
    </div>
  );
}

// A value's place between the study groups: the zone, then the two groups'
// ranges in small print, with the source as the tooltip.
export function EntreOsGrupos({
  grupos,
  casas,
  unidade,
}: {
  grupos: GruposDoEstudo | null;
  casas: number;
  unidade?: string;
}) {
  if (!grupos) return <>—</>;
  const r = grupos.reference;
  return (
    <span title={textoDaReferencia(grupos, casas)}>
      {textoDaZona(grupos)}
      <small>
        {` (${textoDaFaixa(r.quorlane, casas)} × ${textoDaFaixa(r.control, casas)}${unidade ? ` ${unidade}` : ""})`}
      </small>
    </span>
  );
}
