import { useEffect, useRef, useState } from "react";

import { useConfirmarPaciente } from "../../kit/accepted_patient";
import { invocar } from "../../bridge/bridge";
import { useGravacao } from "../../contexts/ProvedorDeGravacao";
import { copiarTexto } from "../../kit/clipboard";
import { useAcao } from "../../kit/command_hooks";
import { agoraLocal } from "../../kit/dates";
import { Aviso } from "../../widgets/Aviso";
import { Painel } from "../../widgets/Painel";
import { textosParaCorrigir } from "./transcription_view";

export const CONFIRMACAO_DO_LIMPAR_MS = 4000;

// The transcript: copy, save into the patient folder, clear, edit by hand
// and teach a correction for good.
export function PainelDoTexto({ nome, texto, outraPaciente }: { nome: string; texto: string; outraPaciente: boolean }) {
  const g = useGravacao();
  const { gravando, trechos, editado } = g;
  const { executar, estado } = useAcao();
  const confirmarPaciente = useConfirmarPaciente(nome);
  const caixa = useRef<HTMLTextAreaElement>(null);
  const [confirmando, setConfirmando] = useState(false);
  const [correcao, setCorrecao] = useState<{ de: string; para: string } | null>(null);
  const temTexto = texto.trim() !== "";
  const emBranco = nome.trim() === "";

  // While recording, the newest phrase stays in view.
  useEffect(() => {
    if (gravando && caixa.current) caixa.current.scrollTop = caixa.current.scrollHeight;
  }, [gravando, texto]);

  useEffect(() => {
    if (!confirmando) return;
    const relogio = setTimeout(() => setConfirmando(false), CONFIRMACAO_DO_LIMPAR_MS);
    return () => clearTimeout(relogio);
  }, [confirmando]);

  const copiar = () =>
    void executar("Copiado.", async () => {
      await copiarTexto(texto);
    });

  // A text typed by hand before any recording has no start of its own: it
  // is stamped with the moment it is saved.
  const guardar = () =>
    void executar("Guardada.", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      const r = await invocar("guardar_transcricao", { nome: paraQuem, inicio: g.inicio ?? agoraLocal(), texto });
      return typeof r === "string" ? r : undefined;
    });

  const limpar = () => {
    if (!confirmando) {
      setConfirmando(true);
      return;
    }
    setConfirmando(false);
    g.limpar();
  };

  const abrirCorrecao = () => {
    const c = caixa.current;
    const selecionado = c ? c.value.slice(c.selectionStart, c.selectionEnd).trim() : "";
    setCorrecao({ de: selecionado, para: "" });
  };

  const corrigir = () => {
    if (!correcao) return;
    void executar("Correção guardada nos termos da transcrição.", async () => {
      const corrigidos = await invocar<string[]>("ensinar_correcao", {
        de: correcao.de,
        para: correcao.para,
        textos: textosParaCorrigir(trechos, editado),
      });
      g.trocarTextos(corrigidos.slice(0, trechos.length));
      const ultimo = corrigidos[trechos.length];
      if (editado && typeof ultimo === "string") g.setEditado({ ...editado, texto: ultimo });
      setCorrecao(null);
    });
  };

  const dicaDoGuardar = emBranco ? "Escolha o paciente no alto" : `Grava na pasta de ${nome}, em transcricoes/`;
  const acoes = (
    <div className="acoes">
      <button type="button" className="secundario" disabled={!temTexto} onClick={copiar}>
        Copiar
      </button>
      <button
        type="button"
        disabled={!temTexto || gravando || emBranco || outraPaciente}
        title={dicaDoGuardar}
        onClick={guardar}
      >
        Guardar texto e áudio na pasta
      </button>
      {!gravando && trechos.length > 0 && (
        <button type="button" className="secundario" onClick={limpar}>
          {confirmando ? "Apagar o texto da tela?" : "Limpar"}
        </button>
      )}
    </div>
  );

  return (
    <Painel titulo="Texto da consulta" acao={acoes} largo>
      <textarea
        ref={caixa}
        className="texto-transcrito"
        value={texto}
        readOnly={gravando}
        placeholder={gravando ? "Ouvindo… o texto aparece ao fim de cada frase." : "Aperte Gravar para começar."}
        onChange={(e) => g.setEditado({ texto: e.target.value, desde: trechos.length })}
      />
      {temTexto && !gravando && !correcao && (
        <div className="acoes">
          <button type="button" className="secundario" onClick={abrirCorrecao}>
            Corrigir palavra…
          </button>
          <span className="nota-curta">Selecione no texto a palavra errada antes de clicar.</span>
        </div>
      )}
      {correcao && (
        <div className="acoes correcao">
          <input
            value={correcao.de}
            placeholder="como saiu"
            onChange={(e) => setCorrecao({ ...correcao, de: e.target.value })}
          />
          <span aria-hidden="true">→</span>
          <input
            value={correcao.para}
            placeholder="como deve sair"
            autoFocus
            onChange={(e) => setCorrecao({ ...correcao, para: e.target.value })}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                e.preventDefault();
                corrigir();
              }
            }}
          />
          <button
            type="button"
            disabled={correcao.de.trim() === "" || correcao.para.trim() === ""}
            onClick={corrigir}
          >
            Corrigir sempre
          </button>
          <button type="button" className="secundario" onClick={() => setCorrecao(null)}>
            Cancelar
          </button>
        </div>
      )}
      <Aviso estado={estado} />
      {temTexto && emBranco && <p className="nota">Para guardar, escolha o paciente no alto da janela.</p>}
    </Painel>
  );
}
